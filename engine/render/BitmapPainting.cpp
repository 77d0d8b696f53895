#include "engine/render/BitmapPainting.h"

#include "engine/core/Linkage.h"
#include "engine/render/BitmapImage.h"
#include "engine/render/BitmapObjectDrawing.h"
#include "engine/render/ColorMatrix.h"
#include "engine/render/Filters.h"

#include <algorithm>

namespace vdn::render {

namespace {

QTransform transformOf(const core::Affine& m)
{
    return QTransform(m.a, m.b, m.c, m.d, m.tx, m.ty);
}

// A premultiplied picture the size of the target, to draw into apart.
QImage clearLayer(const core::BitmapBuffer& target)
{
    QImage layer(target.width(), target.height(), QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    return layer;
}

// Puts a picture at `origin` of the target: over what is there (Normal),
// or in its place, within `clip` if given.
enum class Put { Over, Replace };

void put(core::BitmapBuffer& target, const QImage& picture, QPoint origin, Put how,
         std::optional<core::PixelRect> clip = std::nullopt)
{
    core::PixelRect area = core::PixelRect{origin.x(), origin.y(), picture.width(), picture.height()}.intersected(
        target.rect());
    if (clip)
        area = area.intersected(*clip);
    for (std::int32_t y = area.y; y < area.y + area.height; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(picture.constScanLine(y - origin.y()));
        for (std::int32_t x = area.x; x < area.x + area.width; ++x) {
            std::uint32_t pixel = row[x - origin.x()];
            if (how == Put::Over)
                pixel = core::sourceOver(pixel, target.premultipliedAt(x, y));
            target.storeDrawn(x, y, pixel);
        }
    }
    target.markChanged();
}

QImage coloured(QImage picture, const swf::ColorTransform& color)
{
    const ColorMatrix matrix = ColorMatrix::of(color);
    return matrix.isIdentity() ? picture : matrix.apply(picture);
}

} // namespace

void BitmapPainting::drawClip(core::BitmapBuffer& target, const core::MovieClip& source, const DrawOptions& options)
{
    QImage layer = clearLayer(target);
    m_renderer.render(layer, source, transformOf(options.matrix), Qt::transparent, Quality::High);
    put(target, coloured(std::move(layer), options.color), {}, Put::Over, options.clip);
}

void BitmapPainting::drawPixels(core::BitmapBuffer& target, const core::BitmapBuffer& source,
                                const DrawOptions& options)
{
    QImage layer = clearLayer(target);
    {
        QPainter painter(&layer);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, options.smoothing);
        painter.setTransform(transformOf(options.matrix));
        painter.drawImage(QPointF(0, 0), imageOfPixels(source));
    }
    put(target, coloured(std::move(layer), options.color), {}, Put::Over, options.clip);
}

void BitmapPainting::applyFilter(core::BitmapBuffer& target, const core::BitmapBuffer& source,
                                 const core::PixelRect& rect, core::PixelPoint destination, const core::Filter& filter)
{
    const core::PixelRect area = rect.intersected(source.rect());
    if (area.empty())
        return;
    const QImage picture = imageOfPixels(source).copy(area.x, area.y, area.width, area.height);
    const QPoint corner(destination.x + (area.x - rect.x), destination.y + (area.y - rect.y));
    // Bounded as an object's filters are: past the bound the pixels are
    // copied unfiltered, as the object would be drawn.
    if (filterWork(filter, picture.size()) > MaximumFilterWorkPerObject) {
        put(target, picture, corner, Put::Replace);
        return;
    }
    const QMargins growth = filterGrowth(filter);
    put(target, render::applyFilter(picture, filter), corner - QPoint(growth.left(), growth.top()), Put::Replace);
}

core::PixelRect BitmapPainting::filterRect(const core::PixelRect& rect, const core::Filter& filter)
{
    const QMargins growth = filterGrowth(filter);
    return {rect.x - growth.left(), rect.y - growth.top(), rect.width + growth.left() + growth.right(),
            rect.height + growth.top() + growth.bottom()};
}

std::optional<core::BitmapBuffer> BitmapPainting::exportedBitmap(std::string_view linkage)
{
    const auto id = core::linkedCharacterId(*m_movie, linkage);
    const swf::Character* character = id ? m_movie->character(*id) : nullptr;
    const auto* bitmap = character ? std::get_if<swf::Bitmap>(character) : nullptr;
    if (!bitmap)
        return std::nullopt;
    const QImage image = decodeBitmap(*bitmap).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // The movie's own bitmaps may be as large as the format allows.
    std::optional<core::BitmapBuffer> pixels =
        core::BitmapBuffer::make(10, image.width(), image.height(), image.hasAlphaChannel(), 0);
    if (!pixels || image.isNull())
        return std::nullopt;
    for (std::int32_t y = 0; y < pixels->height(); ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(image.constScanLine(y));
        for (std::int32_t x = 0; x < pixels->width(); ++x)
            pixels->setPremultiplied(x, y, row[x]);
    }
    return pixels;
}

} // namespace vdn::render
