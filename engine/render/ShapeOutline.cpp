#include "engine/render/ShapeOutline.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace vdn::render {

namespace {

QPointF pointOf(const swf::Point& point) { return {double(point.x.value), double(point.y.value)}; }

// Walks records, keeping the pen position and the styles in effect, and
// hands each style change and each edge to a visitor in absolute terms.
template <typename Visitor>
void walkRecords(const std::vector<swf::ShapeRecord>& records, Visitor&& visitor)
{
    QPointF position;
    for (const swf::ShapeRecord& record : records) {
        if (const auto* change = std::get_if<swf::StyleChangeRecord>(&record)) {
            if (change->moveTo)
                position = pointOf(*change->moveTo);
            visitor.styleChange(*change, position);
        } else if (const auto* line = std::get_if<swf::StraightEdgeRecord>(&record)) {
            const QPointF to = position + QPointF(line->deltaX.value, line->deltaY.value);
            visitor.edge(position, std::nullopt, to);
            position = to;
        } else {
            const auto& curve = std::get<swf::CurvedEdgeRecord>(record);
            const QPointF control = position + QPointF(curve.controlDeltaX.value, curve.controlDeltaY.value);
            const QPointF to = control + QPointF(curve.anchorDeltaX.value, curve.anchorDeltaY.value);
            visitor.edge(position, control, to);
            position = to;
        }
    }
}

// Collects edges into groups, applying the style changes.
class OutlineBuilder {
public:
    explicit OutlineBuilder(swf::ShapeStyles styles) { m_outline.push_back({std::move(styles), {}}); }

    void styleChange(const swf::StyleChangeRecord& change, QPointF)
    {
        if (change.newStyles) {
            m_outline.push_back({*change.newStyles, {}});
            // New styles start with nothing selected until the record says.
            m_current = {};
        }
        if (change.fillStyle0)
            m_current.fillStyle0 = *change.fillStyle0;
        if (change.fillStyle1)
            m_current.fillStyle1 = *change.fillStyle1;
        if (change.lineStyle)
            m_current.lineStyle = *change.lineStyle;
    }

    void edge(QPointF from, std::optional<QPointF> control, QPointF to)
    {
        OutlineEdge edge = m_current;
        edge.from = from;
        edge.control = control;
        edge.to = to;
        m_outline.back().edges.push_back(edge);
    }

    ShapeOutline take() { return std::move(m_outline); }

private:
    ShapeOutline m_outline;
    OutlineEdge m_current;
};

// A record list flattened into the steps that pair up between the start
// and end shapes of a morph.
struct MorphStep {
    const swf::StyleChangeRecord* change = nullptr; // a style change, or an edge when null
    QPointF from;
    std::optional<QPointF> control;
    QPointF to;
};

class StepCollector {
public:
    void styleChange(const swf::StyleChangeRecord& change, QPointF position)
    {
        steps.push_back({&change, position, std::nullopt, position});
    }
    void edge(QPointF from, std::optional<QPointF> control, QPointF to) { steps.push_back({nullptr, from, control, to}); }

    std::vector<MorphStep> steps;
};

double mix(double start, double end, double t) { return start + (end - start) * t; }
QPointF mix(QPointF start, QPointF end, double t) { return start + (end - start) * t; }
// Colour channels and gradient ratios are cut to whole values, not
// rounded, as Flash Player's morphs come out.
std::uint8_t mixByte(std::uint8_t start, std::uint8_t end, double t)
{
    return static_cast<std::uint8_t>(std::clamp(mix(start, end, t), 0.0, 255.0));
}
swf::Twips mix(swf::Twips start, swf::Twips end, double t)
{
    return swf::Twips{static_cast<std::int32_t>(std::lround(mix(start.value, end.value, t)))};
}
swf::Rgba mix(const swf::Rgba& start, const swf::Rgba& end, double t)
{
    return {mixByte(start.red, end.red, t), mixByte(start.green, end.green, t), mixByte(start.blue, end.blue, t),
            mixByte(start.alpha, end.alpha, t)};
}
swf::Matrix mix(const swf::Matrix& start, const swf::Matrix& end, double t)
{
    return {mix(start.scaleX, end.scaleX, t),           mix(start.scaleY, end.scaleY, t),
            mix(start.rotateSkew0, end.rotateSkew0, t), mix(start.rotateSkew1, end.rotateSkew1, t),
            mix(start.translateX, end.translateX, t),   mix(start.translateY, end.translateY, t)};
}

swf::FillStyle mix(const swf::FillStyle& start, const swf::FillStyle& end, double t)
{
    // The format gives both ends the same kind; a file that does not is
    // drawn with the start style.
    if (start.index() != end.index())
        return start;
    return std::visit(
        [&](const auto& from) -> swf::FillStyle {
            using Style = std::decay_t<decltype(from)>;
            const auto& to = std::get<Style>(end);
            Style result = from;
            if constexpr (std::is_same_v<Style, swf::SolidFill>) {
                result.color = mix(from.color, to.color, t);
            } else if constexpr (std::is_same_v<Style, swf::GradientFill>) {
                result.matrix = mix(from.matrix, to.matrix, t);
                result.focalPoint = mix(from.focalPoint, to.focalPoint, t);
                const std::size_t count = std::min(from.gradient.records.size(), to.gradient.records.size());
                result.gradient.records.resize(count);
                for (std::size_t i = 0; i < count; ++i) {
                    const auto& a = from.gradient.records[i];
                    const auto& b = to.gradient.records[i];
                    result.gradient.records[i] = {mixByte(a.ratio, b.ratio, t), mix(a.color, b.color, t)};
                }
            } else {
                result.matrix = mix(from.matrix, to.matrix, t);
            }
            return result;
        },
        start);
}

swf::ShapeStyles morphStyles(const swf::MorphShape& morph, double t)
{
    swf::ShapeStyles styles;
    for (const swf::MorphFillStyle& fill : morph.fills)
        styles.fills.push_back(mix(fill.start, fill.end, t));
    for (const swf::MorphLineStyle& line : morph.lines) {
        swf::LineStyle style = line.start;
        style.width = mix(line.start.width, line.end.width, t);
        style.fill = mix(line.start.fill, line.end.fill, t);
        styles.lines.push_back(std::move(style));
    }
    return styles;
}

std::vector<MorphStep> stepsOf(const std::vector<swf::ShapeRecord>& records)
{
    StepCollector collector;
    walkRecords(records, collector);
    return std::move(collector.steps);
}

QPointF controlOf(const MorphStep& step) { return step.control ? *step.control : (step.from + step.to) / 2; }

} // namespace

ShapeOutline shapeOutline(const swf::Shape& shape)
{
    OutlineBuilder builder(shape.styles);
    walkRecords(shape.records, builder);
    return builder.take();
}

ShapeOutline morphOutline(const swf::MorphShape& morph, std::uint16_t ratio)
{
    const double t = ratio / 65535.0;
    OutlineBuilder builder(morphStyles(morph, t));
    const std::vector<MorphStep> start = stepsOf(morph.startEdges);
    const std::vector<MorphStep> end = stepsOf(morph.endEdges);
    std::size_t next = 0; // into the end steps
    for (const MorphStep& step : start) {
        if (step.change) {
            builder.styleChange(*step.change, {});
            continue;
        }
        // The end shape repeats only the moves; each edge carries its own
        // start point, so the moves need no pairing.
        while (next < end.size() && end[next].change)
            ++next;
        if (next >= end.size())
            break; // an end shape with fewer edges: the rest cannot be placed
        const MorphStep& other = end[next++];
        std::optional<QPointF> control;
        if (step.control || other.control)
            control = mix(controlOf(step), controlOf(other), t);
        builder.edge(mix(step.from, other.from, t), control, mix(step.to, other.to, t));
    }
    return builder.take();
}

} // namespace vdn::render
