#include "engine/render/Filters.h"

#include "engine/render/BitmapObjectDrawing.h"
#include "engine/render/BoxBlur.h"

#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>

namespace vdn::render {

namespace {

template <class... Ts>
struct Overloaded : Ts... {
    using Ts::operator()...;
};
// Spelled out for compilers without C++20's deduction for aggregates
// (clang before 17, which builds the fuzz targets).
template <class... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

// The colour a value of the effect turns into, premultiplied, for values
// 0 to 255: the filter's own colour faded in, or its gradient.
using ColorRamp = std::array<QRgb, 256>;

QRgb premultiplied(const swf::Rgba& color, double coverage = 1)
{
    const double alpha = color.alpha * std::clamp(coverage, 0.0, 1.0);
    const auto channel = [&](int value) { return int(std::lround(value * alpha / 255)); };
    return qRgba(channel(color.red), channel(color.green), channel(color.blue), int(std::lround(alpha)));
}

ColorRamp fadeIn(const swf::Rgba& color)
{
    ColorRamp ramp;
    for (int i = 0; i < 256; ++i)
        ramp[std::size_t(i)] = premultiplied(color, i / 255.0);
    return ramp;
}

// A gradient filter's stops spread over the ramp as a gradient fill's are.
ColorRamp gradientRamp(const std::vector<swf::GradientFilterStop>& stops)
{
    ColorRamp ramp{};
    if (stops.empty())
        return ramp;
    for (int i = 0; i < 256; ++i) {
        std::size_t next = 0;
        while (next < stops.size() && stops[next].ratio < i)
            ++next;
        if (next == 0 || next == stops.size()) {
            ramp[std::size_t(i)] = premultiplied(stops[next == 0 ? 0 : stops.size() - 1].color);
            continue;
        }
        const swf::GradientFilterStop& a = stops[next - 1];
        const swf::GradientFilterStop& b = stops[next];
        const double t = b.ratio == a.ratio ? 1.0 : double(i - a.ratio) / (b.ratio - a.ratio);
        const auto mix = [&](int from, int to) { return from + (to - from) * t; };
        const swf::Rgba color{std::uint8_t(std::lround(mix(a.color.red, b.color.red))),
                              std::uint8_t(std::lround(mix(a.color.green, b.color.green))),
                              std::uint8_t(std::lround(mix(a.color.blue, b.color.blue))),
                              std::uint8_t(std::lround(mix(a.color.alpha, b.color.alpha)))};
        ramp[std::size_t(i)] = premultiplied(color);
    }
    return ramp;
}

// A bevel's highlight at one end, its shadow at the other, each fading
// out towards the middle, where neither shows.
ColorRamp bevelRamp(const swf::Rgba& highlight, const swf::Rgba& shadow)
{
    ColorRamp ramp;
    for (int i = 0; i < 256; ++i)
        ramp[std::size_t(i)] = i < 128 ? premultiplied(highlight, (128 - i) / 128.0)
                                       : premultiplied(shadow, (i - 128) / 127.0);
    return ramp;
}

QImage premultipliedCopy(const QImage& source)
{
    return source.format() == QImage::Format_ARGB32_Premultiplied
        ? source
        : source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QImage padded(const QImage& source, const QMargins& margins)
{
    QImage result(source.width() + margins.left() + margins.right(), source.height() + margins.top() + margins.bottom(),
                  QImage::Format_ARGB32_Premultiplied);
    result.fill(Qt::transparent);
    QPainter painter(&result);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(margins.left(), margins.top(), source);
    return result;
}

Plane alphaOf(const QImage& image)
{
    Plane plane(image.width(), image.height());
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            plane.values[std::size_t(y) * std::size_t(image.width()) + std::size_t(x)] = std::uint8_t(qAlpha(line[x]));
    }
    return plane;
}

struct Offset {
    int x = 0;
    int y = 0;
};

// Flash Player moves shadows and bevels by whole pixels. A distance beyond
// the largest picture Flash Player filters moves the shadow out of sight
// anyway; the cap keeps a movie's wild value from sizing the picture.
constexpr double maximumOffset = 8191;

Offset offsetOf(double angle, double distance, double scale)
{
    const auto component = [&](double unit) {
        const double value = unit * distance * scale;
        return std::isfinite(value) ? int(std::lround(std::clamp(value, -maximumOffset, maximumOffset))) : 0;
    };
    return {component(std::cos(angle)), component(std::sin(angle))};
}

struct Blur {
    double x = 0;
    double y = 0;
    int passes = 1;
};

// The stage's zoom scales how far a blur reaches beyond the pixel at its
// centre, (size - 1) / 2, not its whole width: a blur of 10 at twice the
// size spans 19 pixels, one of 2 spans 3.
double zoomedBlur(double size, double scale) { return (size - 1) * scale + 1; }

QMargins blurMargins(const Blur& blur, double scale)
{
    const int x = blurReach(zoomedBlur(blur.x, scale), blur.passes);
    const int y = blurReach(zoomedBlur(blur.y, scale), blur.passes);
    return {x, y, x, y};
}

QMargins shiftedMargins(const QMargins& margins, Offset offset)
{
    return {margins.left() + std::max(-offset.x, 0), margins.top() + std::max(-offset.y, 0),
            margins.right() + std::max(offset.x, 0), margins.bottom() + std::max(offset.y, 0)};
}

// How the effect meets the object: under it, only inside it, or over it.
enum class Placement { Outer, Inner, Full };

struct Effect {
    Blur blur;
    Offset offset;
    double strength = 1;
    Placement placement = Placement::Outer;
    bool knockout = false;
    bool hideObject = false;
    bool twoSided = false; // a bevel: lit on one side, shadowed on the other
    ColorRamp ramp{};
};

// How far an effect's blur and offset reach beyond the object, which is
// how far the picture it works on must reach: an inner effect too sees the
// object's blurred outline beyond the object's own picture.
QMargins effectReach(const Effect& effect, double scale)
{
    QMargins margins = blurMargins(effect.blur, scale);
    if (effect.twoSided) {
        const Offset back{-effect.offset.x, -effect.offset.y};
        return shiftedMargins(shiftedMargins(margins, effect.offset), back);
    }
    return shiftedMargins(margins, effect.offset);
}

// Effects that grow the picture reach as far as their blur and offset; an
// inner one stays within the object.
QMargins effectGrowth(const Effect& effect, double scale)
{
    return effect.placement == Placement::Inner ? QMargins() : effectReach(effect, scale);
}

// A value 0..1 of the blurred alpha (or, for a bevel, -1..1), strengthened,
// as an index into the ramp.
int rampIndex(double value, const Effect& effect)
{
    // Both scaled values are 0 to 255, so adding a half rounds them.
    if (effect.twoSided)
        return int((1 - std::clamp(value * effect.strength, -1.0, 1.0)) * 127.5 + 0.5);
    return int(std::clamp(value * effect.strength, 0.0, 1.0) * 255 + 0.5);
}

QRgb scaled(QRgb pixel, double factor)
{
    if (factor >= 1 || pixel == 0)
        return pixel;
    const auto channel = [&](int value) { return int(std::lround(value * factor)); };
    return qRgba(channel(qRed(pixel)), channel(qGreen(pixel)), channel(qBlue(pixel)), channel(qAlpha(pixel)));
}

// `over` drawn over `under`, both premultiplied.
QRgb over(QRgb over, QRgb under)
{
    if (qAlpha(over) == 255 || under == 0)
        return over;
    const int rest = 255 - qAlpha(over);
    const auto channel = [&](int top, int bottom) { return std::min(255, top + (bottom * rest + 127) / 255); };
    return qRgba(channel(qRed(over), qRed(under)), channel(qGreen(over), qGreen(under)),
                 channel(qBlue(over), qBlue(under)), channel(qAlpha(over), qAlpha(under)));
}

// The effect's colour at a pixel put together with the object's there.
QRgb composite(QRgb shade, QRgb pixel, const Effect& effect)
{
    const double coverage = qAlpha(pixel) / 255.0;
    switch (effect.placement) {
    case Placement::Inner: {
        const QRgb inside = scaled(shade, coverage);
        if (effect.knockout || effect.hideObject)
            return inside;
        // Over the object, only where the object is: its own alpha stays.
        const double rest = 1 - qAlpha(shade) / 255.0;
        const auto channel = [&](int top, int bottom) { return std::min(255, top + int(std::lround(bottom * rest))); };
        return qRgba(channel(qRed(inside), qRed(pixel)), channel(qGreen(inside), qGreen(pixel)),
                     channel(qBlue(inside), qBlue(pixel)), qAlpha(pixel));
    }
    case Placement::Outer:
        if (effect.knockout)
            return scaled(shade, 1 - coverage);
        if (effect.hideObject)
            return shade;
        return qAlpha(pixel) == 255 || shade == 0 ? pixel : over(pixel, shade);
    case Placement::Full:
        break;
    }
    return effect.knockout || effect.hideObject ? shade : over(shade, pixel);
}

QImage applyEffect(const QImage& source, const Effect& effect, double scale)
{
    const QMargins reach = effectReach(effect, scale);
    const QMargins growth = effectGrowth(effect, scale);
    const QImage object = padded(premultipliedCopy(source), reach);
    Plane blurred = alphaOf(object);
    boxBlur(blurred, zoomedBlur(effect.blur.x, scale), zoomedBlur(effect.blur.y, scale), effect.blur.passes);
    const Offset offset = effect.offset;
    const QPoint corner(reach.left() - growth.left(), reach.top() - growth.top());
    QImage result(source.size().grownBy(growth), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < result.height(); ++y) {
        const int oy = y + corner.y();
        const auto* in = reinterpret_cast<const QRgb*>(object.constScanLine(oy)) + corner.x();
        auto* out = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (int x = 0; x < result.width(); ++x) {
            const int ox = x + corner.x();
            double value = 0;
            if (effect.twoSided)
                value = (blurred.at(ox + offset.x, oy + offset.y) - blurred.at(ox - offset.x, oy - offset.y)) / 255.0;
            else if (effect.placement == Placement::Inner)
                value = 1.0 - blurred.at(ox - offset.x, oy - offset.y) / 255.0;
            else
                value = blurred.at(ox - offset.x, oy - offset.y) / 255.0;
            const QRgb shade = effect.ramp[std::size_t(rampIndex(value, effect))];
            out[x] = composite(shade, in[x], effect);
        }
    }
    return result;
}

// The fields the shadow, glow and bevel records share.
template <class F>
Effect effectWith(const F& filter, Placement placement, bool twoSided, const ColorRamp& ramp)
{
    return {{filter.blurX, filter.blurY, filter.passes},
            {},
            filter.strength,
            placement,
            filter.knockout,
            !filter.compositeSource,
            twoSided,
            ramp};
}

Placement bevelPlacement(bool inner, bool onTop)
{
    if (onTop)
        return Placement::Full;
    return inner ? Placement::Inner : Placement::Outer;
}

Effect effectOf(const swf::DropShadowFilter& filter)
{
    return effectWith(filter, filter.innerShadow ? Placement::Inner : Placement::Outer, false, fadeIn(filter.color));
}

Effect effectOf(const swf::GlowFilter& filter)
{
    return effectWith(filter, filter.innerGlow ? Placement::Inner : Placement::Outer, false, fadeIn(filter.color));
}

Effect effectOf(const swf::BevelFilter& filter)
{
    return effectWith(filter, bevelPlacement(filter.innerShadow, filter.onTop), true,
                      bevelRamp(filter.highlightColor, filter.shadowColor));
}

Effect effectOf(const swf::GradientFilter& filter)
{
    return effectWith(filter, bevelPlacement(filter.innerShadow, filter.onTop),
                      filter.kind == swf::GradientFilter::Kind::Bevel, gradientRamp(filter.stops));
}

template <class F>
Effect placedEffect(const F& filter, double scale)
{
    Effect effect = effectOf(filter);
    if constexpr (requires { filter.distance; })
        effect.offset = offsetOf(filter.angle, filter.distance, scale);
    return effect;
}

QImage blurred(const QImage& source, const swf::BlurFilter& filter, double scale)
{
    const QImage object = padded(premultipliedCopy(source), blurMargins({filter.blurX, filter.blurY, filter.passes}, scale));
    std::array<Plane, 4> planes;
    for (Plane& plane : planes)
        plane = Plane(object.width(), object.height());
    for (int y = 0; y < object.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(object.constScanLine(y));
        for (int x = 0; x < object.width(); ++x) {
            const std::size_t at = std::size_t(y) * std::size_t(object.width()) + std::size_t(x);
            planes[0].values[at] = std::uint8_t(qRed(line[x]));
            planes[1].values[at] = std::uint8_t(qGreen(line[x]));
            planes[2].values[at] = std::uint8_t(qBlue(line[x]));
            planes[3].values[at] = std::uint8_t(qAlpha(line[x]));
        }
    }
    for (Plane& plane : planes)
        boxBlur(plane, zoomedBlur(filter.blurX, scale), zoomedBlur(filter.blurY, scale), filter.passes);
    QImage result(object.size(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < result.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (int x = 0; x < result.width(); ++x) {
            const std::size_t at = std::size_t(y) * std::size_t(result.width()) + std::size_t(x);
            const int alpha = planes[3].values[at];
            const auto channel = [&](const Plane& plane) { return std::min(int(plane.values[at]), alpha); };
            line[x] = qRgba(channel(planes[0]), channel(planes[1]), channel(planes[2]), alpha);
        }
    }
    return result;
}

int clampChannel(double value) { return std::clamp(int(std::lround(value)), 0, 255); }

// Straight colours in, straight colours out: the matrix works on colours as
// a script sees them, with offsets in 0..255.
QImage colorMatrixApplied(const QImage& source, const swf::ColorMatrixFilter& filter)
{
    QImage result = source.convertToFormat(QImage::Format_ARGB32);
    const auto& m = filter.matrix;
    for (int y = 0; y < result.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (int x = 0; x < result.width(); ++x) {
            const std::array<double, 4> in{double(qRed(line[x])), double(qGreen(line[x])), double(qBlue(line[x])),
                                           double(qAlpha(line[x]))};
            const auto row = [&](std::size_t r) {
                return clampChannel(m[r * 5] * in[0] + m[r * 5 + 1] * in[1] + m[r * 5 + 2] * in[2] +
                                    m[r * 5 + 3] * in[3] + m[r * 5 + 4]);
            };
            line[x] = qRgba(row(0), row(1), row(2), row(3));
        }
    }
    return result.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QImage convolved(const QImage& source, const swf::ConvolutionFilter& filter)
{
    const QImage straight = source.convertToFormat(QImage::Format_ARGB32);
    if (filter.matrixX == 0 || filter.matrixY == 0 ||
        filter.matrix.size() < std::size_t(filter.matrixX) * std::size_t(filter.matrixY))
        return premultipliedCopy(source);
    const double divisor = filter.divisor == 0 ? 1.0 : double(filter.divisor);
    const QRgb outside = qRgba(filter.defaultColor.red, filter.defaultColor.green, filter.defaultColor.blue,
                               filter.defaultColor.alpha);
    const auto sample = [&](int x, int y) {
        if (x < 0 || y < 0 || x >= straight.width() || y >= straight.height()) {
            if (!filter.clamp)
                return outside;
            x = std::clamp(x, 0, straight.width() - 1);
            y = std::clamp(y, 0, straight.height() - 1);
        }
        return reinterpret_cast<const QRgb*>(straight.constScanLine(y))[x];
    };
    const int halfX = filter.matrixX / 2;
    const int halfY = filter.matrixY / 2;
    QImage result(straight.size(), QImage::Format_ARGB32);
    for (int y = 0; y < straight.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (int x = 0; x < straight.width(); ++x) {
            std::array<double, 4> sum{};
            for (int j = 0; j < filter.matrixY; ++j) {
                for (int i = 0; i < filter.matrixX; ++i) {
                    const double weight = filter.matrix[std::size_t(j) * filter.matrixX + std::size_t(i)];
                    const QRgb pixel = sample(x + i - halfX, y + j - halfY);
                    sum[0] += weight * qRed(pixel);
                    sum[1] += weight * qGreen(pixel);
                    sum[2] += weight * qBlue(pixel);
                    sum[3] += weight * qAlpha(pixel);
                }
            }
            const auto channel = [&](std::size_t c) { return clampChannel(sum[c] / divisor + filter.bias); };
            const int alpha = filter.preserveAlpha ? qAlpha(sample(x, y)) : channel(3);
            line[x] = qRgba(channel(0), channel(1), channel(2), alpha);
        }
    }
    return result.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// The map's value for a channel; 128 moves nothing.
int channelOf(QRgb pixel, core::DisplacementMapFilter::Channel channel)
{
    using Channel = core::DisplacementMapFilter::Channel;
    switch (channel) {
    case Channel::Red:
        return qRed(pixel);
    case Channel::Green:
        return qGreen(pixel);
    case Channel::Blue:
        return qBlue(pixel);
    case Channel::Alpha:
        return qAlpha(pixel);
    case Channel::None:
        break;
    }
    return 128;
}

QMargins recordGrowth(const swf::Filter& filter, double scale)
{
    return std::visit(Overloaded{
                          [&](const swf::BlurFilter& blur) {
                              return blurMargins({blur.blurX, blur.blurY, blur.passes}, scale);
                          },
                          [](const swf::ColorMatrixFilter&) { return QMargins(); },
                          [](const swf::ConvolutionFilter&) { return QMargins(); },
                          [&](const auto& shaded) { return effectGrowth(placedEffect(shaded, scale), scale); },
                      },
                      filter);
}

double recordWork(const swf::Filter& filter, QSize size, double scale)
{
    const QSize result = size.grownBy(recordGrowth(filter, scale));
    const double pixels = double(std::max(result.width(), 0)) * std::max(result.height(), 0);
    const auto blurSteps = [](int passes) { return std::clamp(passes, 0, MaximumBlurPasses) + 1.0; };
    return pixels * std::visit(Overloaded{
                                   [&](const swf::BlurFilter& blur) { return 4 * blurSteps(blur.passes); },
                                   [](const swf::ColorMatrixFilter&) { return 4.0; },
                                   [](const swf::ConvolutionFilter& convolution) {
                                       return 4.0 * convolution.matrixX * convolution.matrixY + 1;
                                   },
                                   [&](const auto& shaded) {
                                       const Effect effect = placedEffect(shaded, scale);
                                       return (effect.twoSided ? 2 : 1) * blurSteps(effect.blur.passes) + 4;
                                   },
                               },
                               filter);
}

QImage appliedRecord(const QImage& source, const swf::Filter& filter, double scale)
{
    if (source.isNull())
        return source;
    const QMargins growth = recordGrowth(filter, scale);
    if (!withinFilterLimits(source.size().grownBy(growth)))
        return padded(premultipliedCopy(source), growth);
    return std::visit(Overloaded{
                          [&](const swf::BlurFilter& blur) { return blurred(source, blur, scale); },
                          [&](const swf::ColorMatrixFilter& matrix) { return colorMatrixApplied(source, matrix); },
                          [&](const swf::ConvolutionFilter& convolution) { return convolved(source, convolution); },
                          [&](const auto& shaded) { return applyEffect(source, placedEffect(shaded, scale), scale); },
                      },
                      filter);
}

} // namespace

bool withinFilterLimits(QSize size)
{
    return size.width() <= 8191 && size.height() <= 8191 && qint64(size.width()) * size.height() <= 16777215;
}

QImage applyDisplacementMap(const QImage& source, const core::DisplacementMapFilter& filter, double scale)
{
    using Mode = core::DisplacementMapFilter::Mode;
    const QImage input = premultipliedCopy(source);
    if (input.isNull())
        return input;
    // The map as scripts see it: straight colours.
    const QImage map = filter.map ? imageOfPixels(*filter.map).convertToFormat(QImage::Format_ARGB32) : QImage();
    QImage result(input.size(), QImage::Format_ARGB32_Premultiplied);
    const QRgb fillColor = premultiplied(filter.color);
    const int width = input.width();
    const int height = input.height();
    const double zoom = std::isfinite(scale) && scale > 0 ? scale : 1;
    // Beyond these a displacement only lands outside the picture.
    const auto displacement = [&](int value, double factor, int extent) {
        const double moved = std::floor((value - 128) * factor * zoom / 256);
        return int(std::clamp(moved, -2.0 * extent - 1, 2.0 * extent + 1));
    };
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(result.scanLine(y));
        const int mapY = int(std::floor(y / zoom)) - filter.mapPointY;
        for (int x = 0; x < width; ++x) {
            const int mapX = int(std::floor(x / zoom)) - filter.mapPointX;
            int dx = 0;
            int dy = 0;
            if (mapX >= 0 && mapY >= 0 && mapX < map.width() && mapY < map.height()) {
                const QRgb m = reinterpret_cast<const QRgb*>(map.constScanLine(mapY))[mapX];
                dx = displacement(channelOf(m, filter.componentX), filter.scaleX, width);
                dy = displacement(channelOf(m, filter.componentY), filter.scaleY, height);
            }
            int sx = x + dx;
            int sy = y + dy;
            if (sx < 0 || sy < 0 || sx >= width || sy >= height) {
                switch (filter.mode) {
                case Mode::Wrap:
                    sx = ((sx % width) + width) % width;
                    sy = ((sy % height) + height) % height;
                    break;
                case Mode::Clamp:
                    sx = std::clamp(sx, 0, width - 1);
                    sy = std::clamp(sy, 0, height - 1);
                    break;
                case Mode::Ignore:
                    sx = x;
                    sy = y;
                    break;
                case Mode::Color:
                    line[x] = fillColor;
                    continue;
                }
            }
            line[x] = reinterpret_cast<const QRgb*>(input.constScanLine(sy))[sx];
        }
    }
    return result;
}

QMargins filterGrowth(const core::Filter& filter, double scale)
{
    if (const auto* recorded = std::get_if<swf::Filter>(&filter))
        return recordGrowth(*recorded, scale);
    return {};
}

double filterWork(const core::Filter& filter, QSize size, double scale)
{
    if (const auto* recorded = std::get_if<swf::Filter>(&filter))
        return recordWork(*recorded, size, scale);
    // One look at the map and one at the source per pixel and channel.
    return 8.0 * std::max(size.width(), 0) * std::max(size.height(), 0);
}

QImage applyFilter(const QImage& source, const core::Filter& filter, double scale)
{
    if (const auto* recorded = std::get_if<swf::Filter>(&filter))
        return appliedRecord(source, *recorded, scale);
    return applyDisplacementMap(source, std::get<core::DisplacementMapFilter>(filter), scale);
}

} // namespace vdn::render
