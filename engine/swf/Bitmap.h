#pragma once

#include <cstdint>
#include <span>
#include <variant>
#include <vector>

namespace vdn::swf {

class Reader;

enum class ImageFormat : std::uint8_t { Jpeg, Png, Gif };

// DefineBits, DefineBitsJPEG2, 3 and 4: an image file for an image decoder.
// A JPEG comes as one complete stream: the movie's JPEGTables merged in for
// DefineBits, and the stray end-and-start markers some writers put before
// the image removed. SWF 8 on, the image may be a PNG or a GIF.
struct EncodedBitmap {
    ImageFormat format = ImageFormat::Jpeg;
    std::vector<std::uint8_t> data;
    // From the image's own header; 0 when it could not be found (the image
    // decoder will then fail on it too).
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    // DefineBitsJPEG3 and 4 with a JPEG: one opacity byte per pixel, row by
    // row, width * height bytes; empty when the tag has none or it is
    // shorter than the image (the image is then opaque).
    std::vector<std::uint8_t> alpha;
    // DefineBitsJPEG4: deblocking filter strength, 8.8 fixed point; 0 is off.
    double deblocking = 0;

    bool operator==(const EncodedBitmap&) const = default;
};

// DefineBitsLossless and DefineBitsLossless2, decompressed and expanded:
// width * height pixels, row by row, each 0xAARRGGBB with premultiplied
// alpha (the layout of QImage::Format_ARGB32_Premultiplied). Colour values
// above their alpha (invalid premultiplied data) are clamped to it.
struct LosslessBitmap {
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    std::vector<std::uint32_t> pixels;

    bool operator==(const LosslessBitmap&) const = default;
};

struct Bitmap {
    std::uint16_t id = 0;
    std::variant<EncodedBitmap, LosslessBitmap> image;

    bool operator==(const Bitmap&) const = default;
};

// The largest bitmap accepted, in pixels (8192 x 8192). Bitmap data is
// zlib-compressed and expands about 1000:1, so without a cap a small tag
// could ask for gigabytes; no real movie comes near this.
inline constexpr std::size_t maximumBitmapPixels = 8192u * 8192u;

enum class JpegTag { DefineBits, DefineBitsJPEG2, DefineBitsJPEG3, DefineBitsJPEG4 };

// jpegTables: the body of the movie's JPEGTables tag (DefineBits only).
Bitmap readDefineBitsJpeg(Reader& body, JpegTag tag, std::span<const std::uint8_t> jpegTables);
// version: 1 for DefineBitsLossless, 2 for DefineBitsLossless2.
Bitmap readDefineBitsLossless(Reader& body, int version);

} // namespace vdn::swf
