#include "engine/render/BitmapObjectDrawing.h"

#include "engine/swf/Twips.h"

namespace vdn::render {

QImage imageOfPixels(const core::BitmapBuffer& pixels)
{
    QImage image(pixels.width(), pixels.height(), QImage::Format_ARGB32_Premultiplied);
    const std::uint32_t opaque = pixels.transparent() ? 0 : 0xFF000000u;
    for (std::int32_t y = 0; y < pixels.height(); ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(image.scanLine(y));
        for (std::int32_t x = 0; x < pixels.width(); ++x)
            row[x] = pixels.premultipliedAt(x, y) | opaque;
    }
    return image;
}

void drawBitmapObject(QPainter& painter, const core::BitmapObject& object, const QTransform& transform,
                      const ColorMatrix& color, const QImage& characterImage, bool smoothing)
{
    QImage image;
    if (object.character()) {
        image = characterImage;
    } else if (const std::shared_ptr<const core::BitmapBuffer> pixels = object.pixels()) {
        image = imageOfPixels(*pixels);
        if (!color.isIdentity())
            image = color.apply(image);
    }
    if (image.isNull())
        return;
    painter.save();
    painter.setTransform(QTransform::fromScale(swf::Twips::perPixel, swf::Twips::perPixel) * transform);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, smoothing && object.smoothing());
    painter.drawImage(QPointF(0, 0), image);
    painter.restore();
}

QRectF bitmapObjectBounds(const core::BitmapObject& object, const QTransform& transform)
{
    const double perPixel = swf::Twips::perPixel;
    return transform.mapRect(QRectF(0, 0, object.width() * perPixel, object.height() * perPixel));
}

} // namespace vdn::render
