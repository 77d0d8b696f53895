#include "engine/render/ShapeHitTester.h"

#include <QPainterPathStroker>

#include <algorithm>

namespace vdn::render {

namespace {

bool covers(const ShapeGeometry& geometry, double x, double y, double pixel)
{
    const QPointF point(x, y);
    for (const ShapeLayer& layer : geometry.layers) {
        if (layer.kind == ShapeLayer::Kind::Fill) {
            if (layer.path.contains(point))
                return true;
            continue;
        }
        const auto& lines = geometry.outline[layer.group].styles.lines;
        if (layer.styleIndex >= lines.size())
            continue;
        const double width = std::max<double>(lines[layer.styleIndex].width.value, pixel);
        if (!layer.path.controlPointRect().adjusted(-width, -width, width, width).contains(point))
            continue;
        QPainterPathStroker stroker;
        stroker.setWidth(width);
        stroker.setCapStyle(Qt::RoundCap);
        stroker.setJoinStyle(Qt::RoundJoin);
        if (stroker.createStroke(layer.path).contains(point))
            return true;
    }
    return false;
}

} // namespace

bool ShapeHitTester::shapeCovers(const swf::Shape& shape, double x, double y, double pixel)
{
    auto found = m_shapes.find(&shape);
    if (found == m_shapes.end()) {
        const FillRule rule = shape.usesFillWindingRule ? FillRule::NonZero : FillRule::EvenOdd;
        found = m_shapes.emplace(&shape, buildShapeGeometry(shapeOutline(shape), rule)).first;
    }
    return covers(found->second, x, y, pixel);
}

bool ShapeHitTester::morphCovers(const swf::MorphShape& morph, std::uint16_t ratio, double x, double y,
                                 double pixel)
{
    const auto key = std::make_pair(&morph, ratio);
    auto found = m_morphs.find(key);
    if (found == m_morphs.end())
        found = m_morphs.emplace(key, buildShapeGeometry(morphOutline(morph, ratio), FillRule::EvenOdd)).first;
    return covers(found->second, x, y, pixel);
}

bool ShapeHitTester::glyphCovers(const swf::Font& font, std::size_t index, double x, double y)
{
    auto [found, made] = m_glyphs.try_emplace({&font, index});
    if (made)
        found->second = glyphOutline(font, index);
    return found->second.contains(QPointF(x, y));
}

bool ShapeHitTester::drawingCovers(const swf::Shape& drawing, double x, double y, double pixel)
{
    return covers(buildShapeGeometry(shapeOutline(drawing), FillRule::EvenOdd), x, y, pixel);
}

} // namespace vdn::render
