#pragma once

#include "engine/core/Affine.h"
#include "engine/core/BitmapBuffer.h"
#include "engine/core/BitmapOperations.h"
#include "engine/swf/ColorTransform.h"
#include "engine/core/Filter.h"
#include "engine/swf/PlaceObject.h"

#include <optional>
#include <string_view>

namespace vdn::core {

class MovieClip;

// The pixel work of BitmapData that needs the renderer: drawing clips into
// pixels and the bitmap filters. The player hands the scripts the
// renderer's; without one (tests of the VM alone) those methods leave the
// pixels as they are.
class BitmapPainter {
public:
    // BitmapData.draw's options. matrix maps the source's pixels to the
    // target's.
    struct DrawOptions {
        Affine matrix;
        swf::ColorTransform color;
        swf::BlendMode blendMode = swf::BlendMode::Normal;
        std::optional<PixelRect> clip;
        bool smoothing = false;
    };

    virtual ~BitmapPainter() = default;
    // A clip's content (not its own placement) over the target's pixels.
    virtual void drawClip(BitmapBuffer& target, const MovieClip& source, const DrawOptions& options) = 0;
    virtual void drawPixels(BitmapBuffer& target, const BitmapBuffer& source, const DrawOptions& options) = 0;
    // applyFilter: the rectangle of the source filtered into the target, the
    // rectangle's corner at destination (the filter's growth around it).
    virtual void applyFilter(BitmapBuffer& target, const BitmapBuffer& source, const PixelRect& rect,
                             PixelPoint destination, const Filter& filter) = 0;
    // generateFilterRect: the rectangle the filter's result covers.
    [[nodiscard]] virtual PixelRect filterRect(const PixelRect& rect, const Filter& filter) = 0;
    // BitmapData.loadBitmap: the pixels of the bitmap character the movie
    // exports under this name (in any letter case); none when it exports
    // none or the image does not decode.
    [[nodiscard]] virtual std::optional<BitmapBuffer> exportedBitmap(std::string_view linkage) = 0;
};

} // namespace vdn::core
