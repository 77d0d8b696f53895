#pragma once

#include "engine/swf/Reader.h"

#include <cstddef>
#include <cstdint>
#include <optional>

namespace vdn::swf {

// One tag of a tag stream: its code, where its header starts, and a reader
// limited to exactly the length its header declares.
struct Tag {
    std::uint16_t code = 0;
    std::size_t offset = 0;
    Reader body;
};

// Reads the next tag header (short, or long when the 6-bit length is 0x3F).
// Returns nothing when the stream has no bytes left: a movie or sprite
// without its End tag ends there, as players end it.
std::optional<Tag> readTag(Reader& stream);

} // namespace vdn::swf
