#include "engine/render/BitmapImage.h"

namespace vdn::render {

namespace {

const char* formatName(swf::ImageFormat format)
{
    switch (format) {
    case swf::ImageFormat::Png:
        return "PNG";
    case swf::ImageFormat::Gif:
        return "GIF";
    case swf::ImageFormat::Jpeg:
        break;
    }
    return "JPEG";
}

QImage decodeEncoded(const swf::EncodedBitmap& encoded)
{
    QImage image;
    if (!image.loadFromData(encoded.data.data(), static_cast<int>(encoded.data.size()), formatName(encoded.format)))
        return {};
    const auto pixelCount = static_cast<std::size_t>(image.width()) * static_cast<std::size_t>(image.height());
    if (encoded.alpha.size() < pixelCount || encoded.alpha.empty())
        return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // The alpha plane gives opacity; the JPEG's colours are taken as
    // already multiplied by it, as Flash Player draws them.
    image = image.convertToFormat(QImage::Format_ARGB32);
    std::size_t index = 0;
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x, ++index) {
            const int alpha = encoded.alpha[index];
            const auto clampToAlpha = [alpha](int channel) { return std::min(channel, alpha); };
            line[x] = qRgba(clampToAlpha(qRed(line[x])), clampToAlpha(qGreen(line[x])), clampToAlpha(qBlue(line[x])),
                            alpha);
        }
    }
    image.reinterpretAsFormat(QImage::Format_ARGB32_Premultiplied);
    return image;
}

QImage decodeLossless(const swf::LosslessBitmap& lossless)
{
    if (lossless.width == 0 || lossless.height == 0 ||
        lossless.pixels.size() < std::size_t(lossless.width) * lossless.height)
        return {};
    QImage image(lossless.width, lossless.height, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < image.height(); ++y)
        std::copy_n(lossless.pixels.data() + std::size_t(y) * lossless.width, lossless.width,
                    reinterpret_cast<QRgb*>(image.scanLine(y)));
    return image;
}

} // namespace

QImage decodeBitmap(const swf::Bitmap& bitmap)
{
    if (const auto* encoded = std::get_if<swf::EncodedBitmap>(&bitmap.image))
        return decodeEncoded(*encoded);
    return decodeLossless(std::get<swf::LosslessBitmap>(bitmap.image));
}

} // namespace vdn::render
