#include "tests/swfwriter/BitmapWriter.h"

#include "tests/swfwriter/BitWriter.h"
#include "tests/swfwriter/MovieWriter.h"

namespace vdn::swfwriter {

std::vector<std::uint8_t> defineBitsLosslessBody(std::uint16_t id, std::uint8_t format, std::uint16_t width,
                                                 std::uint16_t height, std::span<const std::uint8_t> colorTable,
                                                 std::span<const std::uint8_t> pixelRows, int version)
{
    BitWriter out;
    out.u16(id);
    out.u8(format);
    out.u16(width);
    out.u16(height);
    if (format == 3)
        out.u8(static_cast<std::uint8_t>(colorTable.size() / (version >= 2 ? 4 : 3) - 1));
    std::vector<std::uint8_t> data(colorTable.begin(), colorTable.end());
    data.insert(data.end(), pixelRows.begin(), pixelRows.end());
    out.bytes(zlibCompress(data));
    return out.take();
}

std::vector<std::uint8_t> defineBitsJpegBody(swf::JpegTag tag, std::uint16_t id, std::span<const std::uint8_t> image,
                                             std::span<const std::uint8_t> alpha, double deblocking)
{
    BitWriter out;
    out.u16(id);
    const bool withAlpha = tag == swf::JpegTag::DefineBitsJPEG3 || tag == swf::JpegTag::DefineBitsJPEG4;
    if (withAlpha)
        out.u32(static_cast<std::uint32_t>(image.size()));
    if (tag == swf::JpegTag::DefineBitsJPEG4)
        out.u16(static_cast<std::uint16_t>(deblocking * 256));
    out.bytes(image);
    if (withAlpha && !alpha.empty())
        out.bytes(zlibCompress(alpha));
    return out.take();
}

std::vector<std::uint8_t> jpegMarkers(std::uint16_t width, std::uint16_t height)
{
    std::vector<std::uint8_t> jpeg{0xFF, 0xD8};
    const auto segment = [&](std::uint8_t marker, std::vector<std::uint8_t> payload) {
        jpeg.insert(jpeg.end(), {0xFF, marker, static_cast<std::uint8_t>((payload.size() + 2) >> 8),
                                 static_cast<std::uint8_t>(payload.size() + 2)});
        jpeg.insert(jpeg.end(), payload.begin(), payload.end());
    };
    segment(0xDB, std::vector<std::uint8_t>(65, 1)); // one quantisation table
    segment(0xC0, {8, static_cast<std::uint8_t>(height >> 8), static_cast<std::uint8_t>(height),
                   static_cast<std::uint8_t>(width >> 8), static_cast<std::uint8_t>(width), 1, 1, 0x11, 0});
    segment(0xC4, std::vector<std::uint8_t>(17, 0));
    segment(0xDA, {1, 1, 0, 0, 63, 0});
    jpeg.insert(jpeg.end(), {0x12, 0x34, 0xFF, 0x00, 0x56, 0xFF, 0xD9});
    return jpeg;
}

} // namespace vdn::swfwriter
