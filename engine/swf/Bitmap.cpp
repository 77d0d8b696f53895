#include "engine/swf/Bitmap.h"

#include "engine/swf/Decompress.h"
#include "engine/swf/Jpeg.h"
#include "engine/swf/Reader.h"

#include <algorithm>

namespace vdn::swf {

namespace {

ImageFormat formatOf(std::span<const std::uint8_t> data)
{
    static constexpr std::uint8_t png[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (data.size() >= sizeof png && std::equal(std::begin(png), std::end(png), data.begin()))
        return ImageFormat::Png;
    if (data.size() >= 6 && data[0] == 'G' && data[1] == 'I' && data[2] == 'F' && data[3] == '8')
        return ImageFormat::Gif;
    return ImageFormat::Jpeg;
}

std::uint16_t bigEndian16(std::span<const std::uint8_t> data, std::size_t at)
{
    return static_cast<std::uint16_t>((data[at] << 8) | data[at + 1]);
}

void findSize(EncodedBitmap& bitmap)
{
    const auto& data = bitmap.data;
    switch (bitmap.format) {
    case ImageFormat::Jpeg:
        if (const auto size = jpegSize(data)) {
            bitmap.width = size->width;
            bitmap.height = size->height;
        }
        break;
    case ImageFormat::Png:
        // IHDR comes first: its width and height are 32-bit big-endian at 16 and 20.
        if (data.size() >= 24 && bigEndian16(data, 16) == 0 && bigEndian16(data, 20) == 0) {
            bitmap.width = bigEndian16(data, 18);
            bitmap.height = bigEndian16(data, 22);
        }
        break;
    case ImageFormat::Gif:
        if (data.size() >= 10) {
            bitmap.width = static_cast<std::uint16_t>(data[6] | (data[7] << 8));
            bitmap.height = static_cast<std::uint16_t>(data[8] | (data[9] << 8));
        }
        break;
    }
}

std::vector<std::uint8_t> joinedWithTables(std::span<const std::uint8_t> tables, std::span<const std::uint8_t> image)
{
    std::vector<std::uint8_t> joined(tables.begin(), tables.end());
    joined.insert(joined.end(), image.begin(), image.end());
    return joined;
}

void readAlpha(Reader& body, EncodedBitmap& bitmap)
{
    const auto compressed = body.readRest();
    const std::size_t pixels = std::size_t{bitmap.width} * bitmap.height;
    if (bitmap.format != ImageFormat::Jpeg || compressed.empty() || pixels == 0)
        return;
    if (pixels > maximumBitmapPixels)
        body.fail(ErrorKind::Unsupported, std::to_string(bitmap.width) + "x" + std::to_string(bitmap.height)
                                              + " bitmap, more than 8192x8192 pixels");
    body.charge(pixels, 1, "alpha values");
    Decompressed alpha = inflateZlib(compressed, pixels);
    if (alpha.data.size() == pixels)
        bitmap.alpha = std::move(alpha.data);
}

std::uint32_t premultipliedPixel(std::uint8_t alpha, std::uint8_t red, std::uint8_t green, std::uint8_t blue)
{
    red = std::min(red, alpha);
    green = std::min(green, alpha);
    blue = std::min(blue, alpha);
    return (std::uint32_t{alpha} << 24) | (std::uint32_t{red} << 16) | (std::uint32_t{green} << 8) | blue;
}

std::uint32_t opaquePixel(std::uint8_t red, std::uint8_t green, std::uint8_t blue)
{
    return premultipliedPixel(255, red, green, blue);
}

// Rows of colour-mapped and 15-bit pixels are padded to 32 bits.
std::size_t paddedRow(std::size_t bytes)
{
    return (bytes + 3) & ~std::size_t{3};
}

} // namespace

Bitmap readDefineBitsJpeg(Reader& body, JpegTag tag, std::span<const std::uint8_t> jpegTables)
{
    Bitmap bitmap;
    bitmap.id = body.readU16();
    EncodedBitmap image;
    std::size_t imageLength = body.remaining();
    if (tag == JpegTag::DefineBitsJPEG3 || tag == JpegTag::DefineBitsJPEG4) {
        imageLength = body.readU32();
        if (tag == JpegTag::DefineBitsJPEG4)
            image.deblocking = body.readU16() / 256.0;
    }
    const auto stored = body.readBytes(imageLength);
    body.charge(stored.size() + jpegTables.size(), 1, "bytes of image data");
    image.format = formatOf(stored);
    if (image.format != ImageFormat::Jpeg)
        image.data.assign(stored.begin(), stored.end());
    else if (tag == JpegTag::DefineBits && !jpegTables.empty())
        image.data = normaliseJpeg(joinedWithTables(jpegTables, stored));
    else
        image.data = normaliseJpeg(stored);
    findSize(image);
    if (tag == JpegTag::DefineBitsJPEG3 || tag == JpegTag::DefineBitsJPEG4)
        readAlpha(body, image);
    bitmap.image = std::move(image);
    return bitmap;
}

namespace {

// The layout of DefineBitsLossless data: an optional colour table, then
// rows of pixels.
struct LosslessLayout {
    std::uint8_t format = 0;
    bool withAlpha = false;
    std::size_t tableEntries = 0;
    std::size_t rowBytes = 0;

    [[nodiscard]] std::size_t tableBytes() const { return tableEntries * (withAlpha ? 4 : 3); }
};

std::vector<std::uint32_t> readColorTable(Reader& data, const LosslessLayout& layout)
{
    std::vector<std::uint32_t> table;
    table.reserve(layout.tableEntries);
    for (std::size_t i = 0; i < layout.tableEntries; ++i) {
        const auto rgb = data.readBytes(3);
        table.push_back(layout.withAlpha ? premultipliedPixel(data.readU8(), rgb[0], rgb[1], rgb[2])
                                         : opaquePixel(rgb[0], rgb[1], rgb[2]));
    }
    return table;
}

std::uint8_t widenFiveBits(unsigned value)
{
    return static_cast<std::uint8_t>((value << 3) | (value >> 2));
}

std::uint32_t readPixel(Reader& row, const LosslessLayout& layout, const std::vector<std::uint32_t>& table)
{
    switch (layout.format) {
    case 3: {
        // An index beyond the table is transparent black, as players show it.
        const std::uint8_t index = row.readU8();
        return index < table.size() ? table[index] : 0;
    }
    case 4: {
        const std::uint8_t high = row.readU8();
        const unsigned value = (high << 8) | row.readU8();
        return opaquePixel(widenFiveBits((value >> 10) & 31), widenFiveBits((value >> 5) & 31),
                           widenFiveBits(value & 31));
    }
    default: {
        const auto argb = row.readBytes(4);
        return layout.withAlpha ? premultipliedPixel(argb[0], argb[1], argb[2], argb[3])
                                : opaquePixel(argb[1], argb[2], argb[3]);
    }
    }
}

} // namespace

Bitmap readDefineBitsLossless(Reader& body, int version)
{
    Bitmap bitmap;
    bitmap.id = body.readU16();
    LosslessLayout layout;
    layout.format = body.readU8();
    layout.withAlpha = version >= 2;
    LosslessBitmap image;
    image.width = body.readU16();
    image.height = body.readU16();
    const std::size_t pixels = std::size_t{image.width} * image.height;
    if (pixels > maximumBitmapPixels)
        body.fail(ErrorKind::Unsupported, std::to_string(image.width) + "x" + std::to_string(image.height)
                                              + " bitmap, more than 8192x8192 pixels");
    switch (layout.format) {
    case 3:
        layout.tableEntries = std::size_t{body.readU8()} + 1;
        layout.rowBytes = paddedRow(image.width);
        break;
    case 4:
        layout.rowBytes = paddedRow(std::size_t{image.width} * 2);
        break;
    case 5:
        layout.rowBytes = std::size_t{image.width} * 4;
        break;
    default:
        body.fail(ErrorKind::Invalid, "bitmap format " + std::to_string(layout.format));
    }
    body.charge(pixels, sizeof(std::uint32_t), "pixels");
    const std::size_t expected = layout.tableBytes() + layout.rowBytes * image.height;
    const std::size_t dataOffset = body.offset();
    const Decompressed data = inflateZlib(body.readRest(), expected);
    if (data.data.size() != expected)
        throw FormatError(ErrorKind::Truncated, dataOffset, std::string(body.context()),
                          std::to_string(image.width) + "x" + std::to_string(image.height) + " bitmap needs "
                              + std::to_string(expected) + " bytes, its data holds "
                              + std::to_string(data.data.size()));

    Reader dataReader(data.data, dataOffset, body.context());
    const std::vector<std::uint32_t> table = readColorTable(dataReader, layout);
    image.pixels.reserve(pixels);
    for (std::size_t y = 0; y < image.height; ++y) {
        Reader row = dataReader.subReader(layout.rowBytes, body.context());
        for (std::size_t x = 0; x < image.width; ++x)
            image.pixels.push_back(readPixel(row, layout, table));
    }
    bitmap.image = std::move(image);
    return bitmap;
}

} // namespace vdn::swf
