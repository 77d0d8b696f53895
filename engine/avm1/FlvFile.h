#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <vector>

namespace vdn::avm1 {

// Bytes that are not an FLV file.
class FlvError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The tags of an FLV file, as NetStream plays them: their kind, time and
// where their data lie. Video and audio are not decoded; the script tags
// (onMetaData, onCuePoint) are AMF0 for the stream's handlers.
struct FlvTag {
    enum class Kind : std::uint8_t { Audio = 8, Video = 9, Script = 18 };
    Kind kind;
    std::uint32_t timestampMs;
    // The tag's data within the file.
    std::size_t offset;
    std::size_t size;
};

struct FlvFile {
    bool hasAudio = false;
    bool hasVideo = false;
    std::vector<FlvTag> tags;
    // The last tag's time.
    std::uint32_t durationMs = 0;
};

// Reads the header and the tags. Throws FlvError when the header is not an
// FLV's; a file cut short in a tag keeps the tags before it, as a player
// plays what has arrived. Tags of other kinds are passed over.
[[nodiscard]] FlvFile readFlvFile(std::span<const std::uint8_t> bytes);

} // namespace vdn::avm1
