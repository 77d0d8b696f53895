#pragma once

#include "engine/swf/Bitmap.h"

#include <cstdint>
#include <span>
#include <vector>

namespace vdn::swfwriter {

// DefineBitsLossless (version 1) or DefineBitsLossless2 (version 2) with the
// given uncompressed colour table (format 3) and pixel rows, padded as the
// format wants them; both are compressed together here.
[[nodiscard]] std::vector<std::uint8_t> defineBitsLosslessBody(std::uint16_t id, std::uint8_t format,
                                                               std::uint16_t width, std::uint16_t height,
                                                               std::span<const std::uint8_t> colorTable,
                                                               std::span<const std::uint8_t> pixelRows,
                                                               int version);

// DefineBits, DefineBitsJPEG2, 3 or 4 around image bytes; the alpha plane
// (JPEG3 and 4) is given uncompressed.
[[nodiscard]] std::vector<std::uint8_t> defineBitsJpegBody(swf::JpegTag tag, std::uint16_t id,
                                                           std::span<const std::uint8_t> image,
                                                           std::span<const std::uint8_t> alpha = {},
                                                           double deblocking = 0);

// A minimal JPEG marker stream of a width x height baseline image: SOI,
// DQT, SOF0, DHT, SOS with a few data bytes, EOI. Not decodable, but its
// markers are real, which is what the reader looks at.
[[nodiscard]] std::vector<std::uint8_t> jpegMarkers(std::uint16_t width, std::uint16_t height);

} // namespace vdn::swfwriter
