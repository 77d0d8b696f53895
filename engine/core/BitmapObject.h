#pragma once

#include "engine/core/BitmapBuffer.h"
#include "engine/core/DisplayObject.h"
#include "engine/swf/Bitmap.h"

#include <memory>

namespace vdn::core {

// A bitmap on a display list: a bitmap character the timeline placed, or
// the pixels of a BitmapData a script attached (attachBitmap). A pixel is
// 20 twips, the top left corner at the object's origin. Attached pixels are
// shared with the script; once it disposes of them the object draws
// nothing.
class BitmapObject : public DisplayObject {
public:
    // How the picture meets the pixel grid (attachBitmap's pixelSnapping).
    enum class Snapping { Never, Always, Auto };

    BitmapObject(const swf::Bitmap& character, std::int32_t depth, Placement placement, MovieClip* parent)
        : DisplayObject(Kind::Bitmap, depth, std::move(placement), parent), m_character(&character)
    {
    }
    BitmapObject(std::weak_ptr<BitmapBuffer> pixels, Snapping snapping, bool smoothing, std::int32_t depth,
                 Placement placement, MovieClip* parent)
        : DisplayObject(Kind::Bitmap, depth, std::move(placement), parent, Origin::Script),
          m_pixels(std::move(pixels)), m_snapping(snapping), m_smoothing(smoothing)
    {
    }

    // The definition shown, or null for a script's pixels.
    [[nodiscard]] const swf::Bitmap* character() const { return m_character; }
    // A script's pixels while they exist.
    [[nodiscard]] std::shared_ptr<const BitmapBuffer> pixels() const { return m_pixels.lock(); }
    [[nodiscard]] Snapping snapping() const { return m_snapping; }
    [[nodiscard]] bool smoothing() const { return m_smoothing; }
    // In pixels; 0 x 0 once the pixels are gone.
    [[nodiscard]] std::int32_t width() const;
    [[nodiscard]] std::int32_t height() const;

private:
    const swf::Bitmap* m_character = nullptr; // owned by the definition
    std::weak_ptr<BitmapBuffer> m_pixels;
    Snapping m_snapping = Snapping::Auto;
    bool m_smoothing = false;
};

} // namespace vdn::core
