#include "engine/desktop/LoadedPicture.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>

namespace vdn {

namespace {

// The limits of Flash Player 10 and later, the largest bitmaps it makes;
// checked on the declared size, before anything is decoded.
constexpr int PictureSwfVersion = 10;
constexpr int MaximumSide = 8191;
constexpr qint64 MaximumPixels = 16777215;

// Flash Player's picture decoder multiplies a PNG's or GIF's straight
// colours by their alpha and drops the fraction (c × a / 255 rounded
// down), where Qt's conversion and BitmapData round to the nearest.
std::uint32_t premultipliedDown(QRgb straight)
{
    const std::uint32_t alpha = qAlpha(straight);
    const auto channel = [alpha](int value) { return std::uint32_t(value) * alpha / 255; };
    return (alpha << 24) | (channel(qRed(straight)) << 16) | (channel(qGreen(straight)) << 8)
           | channel(qBlue(straight));
}

} // namespace

std::shared_ptr<core::BitmapBuffer> decodeLoadedPicture(const std::vector<std::uint8_t>& bytes)
{
    QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QByteArray format = reader.format();
    if (format != "jpeg" && format != "png" && format != "gif")
        return nullptr;
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > MaximumSide || size.height() > MaximumSide ||
        static_cast<qint64>(size.width()) * size.height() > MaximumPixels)
        return nullptr;
    const QImage read = reader.read();
    if (read.isNull() || read.size() != size)
        return nullptr;
    auto pixels = core::BitmapBuffer::make(PictureSwfVersion, size.width(), size.height(), read.hasAlphaChannel(), 0);
    if (!pixels)
        return nullptr;
    const QImage image = read.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            pixels->setPremultiplied(x, y, premultipliedDown(row[x]));
    }
    return std::make_shared<core::BitmapBuffer>(std::move(*pixels));
}

} // namespace vdn
