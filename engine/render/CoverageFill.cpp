#include "engine/render/CoverageFill.h"

#include "engine/render/AliasedCoverage.h"
#include "engine/render/SampledCoverage.h"

#include <QImage>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>

namespace vdn::render {

namespace {

// The device pixels a fill may reach: the device's, cut by `cut` and by the
// bounds of the painter's clip.
QRect reachable(const QPainter& painter, const QRect& cut)
{
    QRect area = QRect(0, 0, painter.device()->width(), painter.device()->height()) & cut;
    if (painter.hasClipping())
        area &= painter.transform().mapRect(painter.clipBoundingRect()).toAlignedRect();
    return area;
}

// The brush's colours over `area` of the device, premultiplied.
QImage brushPicture(const QPainter& painter, const QBrush& brush, const QRect& area)
{
    QImage picture(area.size(), QImage::Format_ARGB32_Premultiplied);
    QPainter fill(&picture);
    fill.setRenderHint(QPainter::SmoothPixmapTransform, painter.testRenderHint(QPainter::SmoothPixmapTransform));
    fill.setCompositionMode(QPainter::CompositionMode_Source);
    QBrush deviceBrush = brush;
    deviceBrush.setTransform(brush.transform() * painter.transform() *
                             QTransform::fromTranslate(-area.left(), -area.top()));
    fill.fillRect(picture.rect(), deviceBrush);
    return picture;
}

// Alpha on the scale of 256, where opaque is 256.
inline std::uint32_t alpha256(std::uint32_t alpha)
{
    return alpha + (alpha >> 7);
}

inline std::uint32_t composed(std::uint32_t source, std::uint32_t under, std::uint32_t weight, std::uint32_t rest)
{
    return ((source * weight) >> 8) + ((under * rest) >> 8);
}

inline QRgb over(QRgb source, QRgb under, std::uint32_t weight)
{
    const std::uint32_t covering = (alpha256(qAlpha(source)) * weight) >> 8;
    const std::uint32_t rest = 256 - covering;
    // Alpha adds on its own scale, so opaque over opaque stays opaque.
    const std::uint32_t alpha = covering + ((alpha256(qAlpha(under)) * rest) >> 8);
    return qRgba(int(composed(qRed(source), qRed(under), weight, rest)),
                 int(composed(qGreen(source), qGreen(under), weight, rest)),
                 int(composed(qBlue(source), qBlue(under), weight, rest)), int(alpha - (alpha >> 8)));
}

inline QRgb weighted(QRgb source, std::uint32_t weight)
{
    return qRgba(int((qRed(source) * weight) >> 8), int((qGreen(source) * weight) >> 8),
                 int((qBlue(source) * weight) >> 8), int((qAlpha(source) * weight) >> 8));
}

// Where the painter clips (masks, scroll rects) or composes otherwise, the
// covered colour goes through Qt, which rounds where the player cuts. Row by
// row: Qt hands a picture of several rows to its threads, which costs a fill
// more than the drawing.
void composeThroughPainter(QPainter& painter, SampledCoverage& coverage, std::optional<QRgb> solid,
                           const QImage& source)
{
    const QRect reach = coverage.reach();
    const int weightPerSample = 256 / coverage.samplesPerPixel();
    QImage row(reach.width(), 1, QImage::Format_ARGB32_Premultiplied);
    painter.save();
    painter.resetTransform();
    coverage.forEachRow([&](int y, std::span<const CoverageRun> runs) {
        const int left = runs.front().left, right = runs.back().right;
        auto* out = reinterpret_cast<QRgb*>(row.scanLine(0)) - left;
        const QRgb* colours =
            solid ? nullptr : reinterpret_cast<const QRgb*>(source.constScanLine(y - reach.top())) - reach.left();
        int uncovered = left; // the first pixel no run has reached yet
        for (const CoverageRun& run : runs) {
            std::fill(out + uncovered, out + run.left, QRgb(0));
            uncovered = run.right + 1;
            // A run is one weight: a solid colour weighs the same all along
            // it, and full weight leaves each colour as it is.
            const std::uint32_t weight = std::uint32_t(run.count * weightPerSample);
            if (solid)
                std::fill(out + run.left, out + run.right + 1, weighted(*solid, weight));
            else if (weight == 256)
                std::copy(colours + run.left, colours + run.right + 1, out + run.left);
            else
                for (int x = run.left; x <= run.right; ++x)
                    out[x] = weighted(colours[x], weight);
        }
        painter.drawImage(QPoint(left, y), row, QRect(0, 0, right - left + 1, 1));
    });
    painter.restore();
}

void fillAliased(QPainter& painter, const QPainterPath& path, const QBrush& brush, const QRect& area)
{
    const QRegion covered = aliasedCoverage(path, painter.transform(), area);
    if (covered.isEmpty())
        return;
    QBrush deviceBrush = brush;
    deviceBrush.setTransform(brush.transform() * painter.transform());
    painter.save();
    painter.resetTransform();
    // Rect by rect: a clip of many rects costs Qt more than the fills.
    for (const QRect& rect : covered)
        painter.fillRect(rect, deviceBrush);
    painter.restore();
}

void fillSampled(QPainter& painter, const QPainterPath& path, const QBrush& brush, int samplesPerSide,
                 const QRect& area)
{
    SampledCoverage coverage(path, painter.transform(), area, samplesPerSide);
    const QRect reach = coverage.reach();
    if (reach.isEmpty())
        return;
    const bool solid = brush.style() == Qt::SolidPattern;
    const QRgb solidColour = qPremultiply(brush.color().rgba());
    QImage source;
    if (!solid)
        source = brushPicture(painter, brush, reach);
    const auto sourceRow = [&](int y) {
        return reinterpret_cast<const QRgb*>(source.constScanLine(y - reach.top())) - reach.left();
    };
    const int full = coverage.samplesPerPixel();
    const std::uint32_t weightPerSample = 256 / std::uint32_t(full);
    auto* target = dynamic_cast<QImage*>(painter.device());
    if (painter.hasClipping() || !target || target->format() != QImage::Format_ARGB32_Premultiplied ||
        painter.compositionMode() != QPainter::CompositionMode_SourceOver || painter.opacity() != 1) {
        composeThroughPainter(painter, coverage, solid ? std::optional<QRgb>(solidColour) : std::nullopt, source);
        return;
    }
    const bool opaque = solid && qAlpha(solidColour) == 255;
    uchar* const pixels = target->bits();
    const qsizetype stride = target->bytesPerLine();
    coverage.forEachRow([&](int y, std::span<const CoverageRun> runs) {
        const QRgb* colours = solid ? nullptr : sourceRow(y);
        auto* out = reinterpret_cast<QRgb*>(pixels + stride * y);
        for (const CoverageRun& run : runs) {
            if (opaque && run.count == full) {
                std::fill(out + run.left, out + run.right + 1, solidColour);
                continue;
            }
            const std::uint32_t weight = std::uint32_t(run.count) * weightPerSample;
            for (int x = run.left; x <= run.right; ++x)
                out[x] = over(solid ? solidColour : colours[x], out[x], weight);
        }
    });
}

} // namespace

void fillCovered(QPainter& painter, const QPainterPath& path, const QBrush& brush, Quality quality, const QRect& cut)
{
    const QRect area = reachable(painter, cut);
    if (area.isEmpty())
        return;
    switch (quality) {
    case Quality::Low:
        fillAliased(painter, path, brush, area);
        return;
    case Quality::Medium:
        fillSampled(painter, path, brush, 2, area);
        return;
    case Quality::High:
        break;
    }
    fillSampled(painter, path, brush, 4, area);
}

} // namespace vdn::render
