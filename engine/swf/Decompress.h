#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace vdn::swf {

// How a decompression stopped. Output never grows past the limit the caller
// gives, and it grows only as the decoder delivers bytes, so memory follows
// the real data, never a length the file merely declares.
enum class DecompressStatus {
    Complete,    // the limit was reached
    StreamEnded, // the compressed stream ended (its end marker) before the limit
    InputEnded,  // the input ran out with the stream unfinished
    Corrupt,     // the decoder rejected the data; output holds what came before
};

struct Decompressed {
    std::vector<std::uint8_t> data;
    DecompressStatus status = DecompressStatus::Complete;
};

// A zlib stream (CWS bodies, lossless bitmaps, JPEG alpha planes).
Decompressed inflateZlib(std::span<const std::uint8_t> input, std::size_t limit);

// Raw LZMA1 data with its 5 property bytes given apart, as ZWS files store
// it: no .lzma header, often no end marker, so the caller's limit (the
// declared length) is what ends it.
Decompressed decodeLzma(std::span<const std::uint8_t, 5> properties, std::span<const std::uint8_t> input,
                        std::size_t limit);

} // namespace vdn::swf
