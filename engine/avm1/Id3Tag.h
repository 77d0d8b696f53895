#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vdn::avm1 {

// A text frame of an ID3v2 tag: its four-letter id and its text as UTF-8.
struct Id3Frame {
    std::string id;
    std::string text;

    bool operator==(const Id3Frame&) const = default;
};

// The text frames (T...) and comments (COMM, their text) of the ID3v2.3 or
// 2.4 tag an MP3 file opens with, in file order, for Sound.id3; none
// without a tag. A frame whose size passes the tag's end ends the reading.
[[nodiscard]] std::vector<Id3Frame> readId3Tag(std::span<const std::uint8_t> file);

} // namespace vdn::avm1
