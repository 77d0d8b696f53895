#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace vdn::swf {

// One clean JPEG stream from what a movie stores: a leading end-start
// marker pair (written by old tools) is dropped, as is an end marker
// followed by a start marker before the image data (where a table stream
// and an image stream were joined). Data that is not a marker stream comes
// back unchanged for the decoder to judge.
std::vector<std::uint8_t> normaliseJpeg(std::span<const std::uint8_t> data);

struct ImageSize {
    std::uint16_t width = 0;
    std::uint16_t height = 0;
};

// The size in the frame header (SOFn) of a JPEG stream, if it has one
// before its image data.
std::optional<ImageSize> jpegSize(std::span<const std::uint8_t> data);

} // namespace vdn::swf
