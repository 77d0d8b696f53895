#pragma once

#include "engine/core/BitmapPainter.h"
#include "engine/render/Renderer.h"

#include <memory>

namespace vdn::render {

// BitmapData's drawing and filters through the renderer, for one movie.
class BitmapPainting : public core::BitmapPainter {
public:
    explicit BitmapPainting(std::shared_ptr<const swf::MovieDefinition> movie) : m_movie(movie), m_renderer(movie) {}

    void drawClip(core::BitmapBuffer& target, const core::MovieClip& source, const DrawOptions& options) override;
    void drawPixels(core::BitmapBuffer& target, const core::BitmapBuffer& source, const DrawOptions& options) override;
    void applyFilter(core::BitmapBuffer& target, const core::BitmapBuffer& source, const core::PixelRect& rect,
                     core::PixelPoint destination, const core::Filter& filter) override;
    [[nodiscard]] core::PixelRect filterRect(const core::PixelRect& rect, const core::Filter& filter) override;
    [[nodiscard]] std::optional<core::BitmapBuffer> exportedBitmap(std::string_view linkage) override;

private:
    std::shared_ptr<const swf::MovieDefinition> m_movie;
    Renderer m_renderer;
};

} // namespace vdn::render
