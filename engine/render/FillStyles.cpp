#include "engine/render/FillStyles.h"

#include <QLinearGradient>
#include <QRadialGradient>

#include <cmath>

namespace vdn::render {

namespace {

// Half the side of the gradient square, in twips.
constexpr double gradientExtent = 16384.0;

// Qt mixes stop colours in the colours' own (sRGB) space. For a gradient
// that asks for linear light, stops in between carry the linear mix, close
// enough that the steps between them do not show.
constexpr int linearRgbSteps = 16;

double toLinear(double channel)
{
    channel /= 255.0;
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

double fromLinear(double channel)
{
    channel = channel <= 0.0031308 ? channel * 12.92 : 1.055 * std::pow(channel, 1 / 2.4) - 0.055;
    return std::clamp(channel * 255.0, 0.0, 255.0);
}

QColor mixLinear(const QColor& a, const QColor& b, double t)
{
    const auto mix = [t](int x, int y) { return fromLinear(toLinear(x) + (toLinear(y) - toLinear(x)) * t); };
    return QColor::fromRgbF(mix(a.red(), b.red()) / 255.0, mix(a.green(), b.green()) / 255.0,
                            mix(a.blue(), b.blue()) / 255.0, (a.alphaF() + (b.alphaF() - a.alphaF()) * t));
}

QGradientStops gradientStops(const swf::Gradient& gradient, const ColorMatrix& color)
{
    QGradientStops stops;
    for (const swf::GradientRecord& record : gradient.records) {
        double position = record.ratio / 255.0;
        // Ratios must not go backwards; a file whose ratios do is drawn as
        // if each repeated the highest one before it.
        if (!stops.isEmpty())
            position = std::max(position, stops.back().first);
        const QColor stopColor = color.apply(record.color);
        if (gradient.interpolation == swf::InterpolationMode::LinearRgb && !stops.isEmpty()) {
            const QGradientStop previous = stops.back();
            for (int step = 1; step < linearRgbSteps; ++step) {
                const double t = double(step) / linearRgbSteps;
                stops.append({previous.first + (position - previous.first) * t,
                              mixLinear(previous.second, stopColor, t)});
            }
        }
        stops.append({position, stopColor});
    }
    if (stops.isEmpty())
        stops.append({0.0, Qt::transparent});
    return stops;
}

QGradient::Spread spreadOf(swf::SpreadMode mode)
{
    switch (mode) {
    case swf::SpreadMode::Reflect:
        return QGradient::ReflectSpread;
    case swf::SpreadMode::Repeat:
        return QGradient::RepeatSpread;
    case swf::SpreadMode::Pad:
        break;
    }
    return QGradient::PadSpread;
}

QBrush gradientBrush(const swf::GradientFill& fill, const ColorMatrix& color)
{
    QGradient gradient;
    switch (fill.kind) {
    case swf::GradientKind::Linear:
        gradient = QLinearGradient(-gradientExtent, 0, gradientExtent, 0);
        break;
    case swf::GradientKind::Radial:
        gradient = QRadialGradient(0, 0, gradientExtent);
        break;
    case swf::GradientKind::Focal:
        gradient = QRadialGradient(QPointF(0, 0), gradientExtent,
                                   QPointF(std::clamp(fill.focalPoint, -1.0, 1.0) * gradientExtent, 0));
        break;
    }
    gradient.setStops(gradientStops(fill.gradient, color));
    // Flash Player mixes the stops' straight colours and alpha apart; mixing
    // premultiplied colours (Qt's default) brightens a fade to transparent.
    gradient.setInterpolationMode(QGradient::ComponentInterpolation);
    gradient.setSpread(spreadOf(fill.gradient.spread));
    QBrush brush(gradient);
    brush.setTransform(toQTransform(fill.matrix));
    return brush;
}

} // namespace

QTransform toQTransform(const swf::Matrix& m)
{
    return QTransform(m.scaleX, m.rotateSkew0, m.rotateSkew1, m.scaleY, m.translateX.value, m.translateY.value);
}

QBrush solidOrGradientBrush(const swf::FillStyle& fill, const ColorMatrix& color)
{
    if (const auto* solid = std::get_if<swf::SolidFill>(&fill))
        return QBrush(color.apply(solid->color));
    if (const auto* gradient = std::get_if<swf::GradientFill>(&fill))
        return gradientBrush(*gradient, color);
    return {};
}

} // namespace vdn::render
