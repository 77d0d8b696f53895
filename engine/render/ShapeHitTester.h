#pragma once

#include "engine/core/HitTest.h"
#include "engine/render/ShapeGeometry.h"

#include <map>
#include <unordered_map>

namespace vdn::render {

// Answers the core's hit tests with the same paths the renderer draws: a
// point hits a shape when one of its fills contains it or it lies within
// half a line's width of one of its strokes. The geometry of each shape
// (and morph ratio) is built once; one tester per loaded movie.
class ShapeHitTester : public core::ShapeHitTest {
public:
    bool shapeCovers(const swf::Shape& shape, double x, double y, double pixel) override;
    bool morphCovers(const swf::MorphShape& morph, std::uint16_t ratio, double x, double y, double pixel) override;
    bool drawingCovers(const swf::Shape& drawing, double x, double y, double pixel) override;
    bool glyphCovers(const swf::Font& font, std::size_t index, double x, double y) override;

private:
    std::unordered_map<const swf::Shape*, ShapeGeometry> m_shapes;
    std::map<std::pair<const swf::MorphShape*, std::uint16_t>, ShapeGeometry> m_morphs;
    std::map<std::pair<const swf::Font*, std::size_t>, QPainterPath> m_glyphs;
};

} // namespace vdn::render
