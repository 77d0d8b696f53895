#pragma once

#include "engine/swf/Color.h"
#include "engine/swf/ControlTags.h"
#include "engine/swf/Header.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace vdn::swf {

// A movie as read from its file. It does not change once read; the running
// movie shares it read-only.
struct MovieDefinition {
    Header header;
    // The first SetBackgroundColor of the movie; none when it has none.
    std::optional<Rgb> backgroundColor;
    // The main timeline as the file has it: one entry per ShowFrame, plus a
    // last frame for tags after the last ShowFrame while the header promises
    // more frames. It may hold fewer frames than header.frameCount says (a
    // cut file, a wrong count); players go by the frames they have.
    std::vector<Frame> frames;
};

// Reads a whole movie file. Throws FormatError.
std::shared_ptr<const MovieDefinition> parseMovie(std::span<const std::uint8_t> file);

} // namespace vdn::swf
