#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace vdn::swf {

class Reader;

// A tag of the format this layer does not decode (sounds, buttons, texts,
// fonts, video, ...), kept with its body in the place it had in the
// timeline, so a later layer can read it without the timeline losing order.
struct UnparsedTag {
    std::uint16_t code = 0;
    std::vector<std::uint8_t> body;

    bool operator==(const UnparsedTag&) const = default;
};

// FrameLabel. A named anchor (SWF 6 on) is also a label a browser can go to.
struct FrameLabel {
    std::string name;
    bool isNamedAnchor = false;

    bool operator==(const FrameLabel&) const = default;
};

// The tags of a frame that act when the frame is reached, in file order.
using ControlTag = std::variant<UnparsedTag>;

struct Frame {
    std::vector<ControlTag> tags;
    std::vector<FrameLabel> labels;

    bool operator==(const Frame&) const = default;
};

FrameLabel readFrameLabel(Reader& body);
UnparsedTag keepUnparsed(std::uint16_t code, Reader& body);

} // namespace vdn::swf
