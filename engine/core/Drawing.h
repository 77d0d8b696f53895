#pragma once

#include "engine/swf/Shape.h"

#include <memory>
#include <optional>
#include <vector>

namespace vdn::core {

class BitmapBuffer;

// What a script draws on a clip with the drawing API (lineStyle, beginFill,
// moveTo, lineTo, curveTo, endFill), kept as a shape the renderer draws
// like any other, below the clip's children. Points are in the clip's
// twips, which callers keep within +-2^30 so that edges between any two
// fit the format's 32 bits.
class Drawing {
public:
    // A stroke from now on, or none.
    void setLineStyle(std::optional<swf::LineStyle> style);
    // lineGradientStyle: the stroke in use draws with this fill from now on;
    // without a stroke, nothing changes.
    void setLineFill(swf::FillStyle fill);
    // Ends the fill being drawn, then starts this one at the pen.
    void beginFill(swf::FillStyle fill);
    // beginBitmapFill: a fill of a script's pixels, `matrix` taking them to
    // the clip's twips. The fill shows the pixels as they are when drawn,
    // changed since or not, and nothing once they are gone; its bitmap id
    // names them in bitmap().
    void beginBitmapFill(std::weak_ptr<BitmapBuffer> pixels, const swf::Matrix& matrix, bool repeating, bool smoothed);
    // The pixels a bitmap fill of this drawing names by its bitmap id, while
    // they exist.
    [[nodiscard]] std::shared_ptr<const BitmapBuffer> bitmap(std::uint16_t id) const;
    // How many bitmap ids the drawing has given out (0 to count - 1).
    [[nodiscard]] std::size_t bitmapCount() const { return m_bitmaps.size(); }
    // Closes the fill being drawn back to where it started.
    void endFill();
    void moveTo(swf::Point to);
    void lineTo(swf::Point to);
    void curveTo(swf::Point control, swf::Point anchor);
    void clear();

    [[nodiscard]] const swf::Shape& shape() const { return m_shape; }
    // The shape as it shows now: a fill still open is closed by a line in
    // the current line style, as Flash Player draws it before endFill.
    [[nodiscard]] swf::Shape closedShape() const;
    [[nodiscard]] bool empty() const { return !m_hasEdges; }

private:
    void extendBounds(swf::Point point);
    void styleChange(swf::StyleChangeRecord record);

    swf::Shape m_shape;
    swf::Point m_pen;
    std::optional<swf::Point> m_fillStart;
    bool m_hasEdges = false;
    bool m_hasBounds = false;
    std::int32_t m_halfLineWidth = 0;
    std::uint32_t m_lineStyle = 0; // 1-based into the shape's lines; 0 none
    std::vector<std::weak_ptr<BitmapBuffer>> m_bitmaps; // by bitmap fill id
};

} // namespace vdn::core
