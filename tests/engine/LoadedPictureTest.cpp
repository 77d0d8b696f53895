// Pictures loaded into a clip: their straight colours multiplied by alpha as
// Flash Player's decoder does it, and the sizes it refuses.
#include "engine/desktop/LoadedPicture.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

namespace vdn {
namespace {

std::vector<std::uint8_t> encoded(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return {bytes.begin(), bytes.end()};
}

TEST(LoadedPictureTest, APngsColoursAreMultipliedByAlphaRoundedDown)
{
    struct Row {
        QRgb straight;
        std::uint32_t premultiplied;
    };
    // 174 * 63 / 255 is 42.99: 42, where rounding would give 43.
    const std::vector<Row> rows{
        {qRgba(255, 174, 49, 63), 0x3F3F2A0C},
        {qRgba(255, 255, 255, 128), 0x80808080},
        {qRgba(1, 2, 3, 254), 0xFE000102},
        {qRgba(200, 100, 50, 255), 0xFFC86432},
        {qRgba(200, 100, 50, 0), 0x00000000},
    };
    QImage image(int(rows.size()), 1, QImage::Format_ARGB32);
    for (std::size_t i = 0; i < rows.size(); ++i)
        image.setPixel(int(i), 0, rows[i].straight);
    const auto pixels = decodeLoadedPicture(encoded(image, "PNG"));
    ASSERT_TRUE(pixels);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(pixels->premultipliedAt(int(i), 0), rows[i].premultiplied);
    }
}

TEST(LoadedPictureTest, PicturesPastThePlayersSizesAndOtherFilesAreRefused)
{
    QImage wide(8192, 1, QImage::Format_RGB32);
    wide.fill(Qt::red);
    EXPECT_FALSE(decodeLoadedPicture(encoded(wide, "PNG")));
    QImage widest(8191, 1, QImage::Format_RGB32);
    widest.fill(Qt::red);
    EXPECT_TRUE(decodeLoadedPicture(encoded(widest, "PNG")));
    EXPECT_FALSE(decodeLoadedPicture(encoded(widest, "BMP")));
    EXPECT_FALSE(decodeLoadedPicture({'F', 'W', 'S', 8}));
}

} // namespace
} // namespace vdn
