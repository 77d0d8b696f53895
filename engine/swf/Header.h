#pragma once

#include "engine/swf/Rect.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace vdn::swf {

class Reader;

// The signature: FWS plain, CWS zlib (SWF 6 on), ZWS LZMA (SWF 13 on).
enum class Compression { None, Zlib, Lzma };

struct Header {
    Compression compression = Compression::None;
    std::uint8_t version = 0;
    // As declared: the length of the whole file once uncompressed. Not
    // trusted for anything but the decompression limit.
    std::uint32_t fileLength = 0;
    Rect frameSize;
    // 8.8 fixed point frames per second, as stored.
    std::uint16_t frameRate = 0;
    std::uint16_t frameCount = 0;

    // Frames per second. 0 is what the file says when it asks for no rate at
    // all; old players then advanced as fast as they could, so the clock
    // decides what 0 means: this returns it unchanged.
    [[nodiscard]] double framesPerSecond() const { return frameRate / 256.0; }
    bool operator==(const Header&) const = default;
};

// The largest uncompressed movie this reader accepts. Real movies stay well
// under a hundred megabytes; zlib expands up to about 1000:1, so without a
// cap a one-megabyte file could claim a gigabyte. 512 MiB leaves room for
// any real movie and keeps a hostile one within what a desktop can afford.
inline constexpr std::size_t maximumUncompressedLength = 512u * 1024 * 1024;

// A file with its body (everything after the first 8 bytes) uncompressed.
struct MovieFile {
    Compression compression = Compression::None;
    std::uint8_t version = 0;
    std::uint32_t fileLength = 0;
    std::vector<std::uint8_t> storage; // the decompressed body; empty for FWS
    std::span<const std::uint8_t> body;
};

// Checks the signature and uncompresses the body. Decompression stops at
// the declared length (capped); a body shorter than declared is kept as far
// as it goes, as players play what they have of a cut file.
MovieFile openMovieFile(std::span<const std::uint8_t> file);

// Reads the rest of the header from a reader over MovieFile::body.
Header readHeader(Reader& body, const MovieFile& file);

} // namespace vdn::swf
