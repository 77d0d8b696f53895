#pragma once

#include "engine/swf/PlaceObject.h"
#include "engine/swf/Sound.h"

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace vdn::swf {

class Reader;

// A tag of the format this layer does not decode (video), kept with its body in the place it had in the
// timeline, so a later layer can read it without the timeline losing order.
struct UnparsedTag {
    std::uint16_t code = 0;
    std::vector<std::uint8_t> body;

    bool operator==(const UnparsedTag&) const = default;
};

// FrameLabel. A named anchor (SWF 6 on) is also a label a browser can go to.
// Names here and in other records are the file's bytes: UTF-8 from SWF 6
// on, the author's code page before.
struct FrameLabel {
    std::string name;
    bool isNamedAnchor = false;

    bool operator==(const FrameLabel&) const = default;
};

// RemoveObject (with the character) and RemoveObject2 (depth only).
struct RemoveObject {
    std::optional<std::uint16_t> characterId;
    std::uint16_t depth = 0;

    bool operator==(const RemoveObject&) const = default;
};

// DoAction: the action bytes, decoded by the VM.
struct DoAction {
    std::vector<std::uint8_t> actions;

    bool operator==(const DoAction&) const = default;
};

// DoInitAction: actions run once, before the frame's other actions, the
// first time the frame is reached; spriteId names the sprite they set up.
struct DoInitAction {
    std::uint16_t spriteId = 0;
    std::vector<std::uint8_t> actions;

    bool operator==(const DoInitAction&) const = default;
};

// The tags of a frame that act when the frame is reached, in file order.
using ControlTag = std::variant<PlaceObject, RemoveObject, DoAction, DoInitAction, UnparsedTag, StartSound,
                                SoundStreamHead, SoundStreamBlock>;

// How a timeline's tags ended. Flash Player treats a timeline as loaded to
// its end only when its last frame was closed by ShowFrame and the End tag
// came next; a timeline cut anywhere else (no End, tags after the last
// ShowFrame, a broken tag header) is one whose download never finished: it
// plays up to its last frame and waits there instead of going round.
enum class TimelineEnd { Finished, Cut };

struct Frame {
    std::vector<ControlTag> tags;
    std::vector<FrameLabel> labels;

    bool operator==(const Frame&) const = default;
};

FrameLabel readFrameLabel(Reader& body);
RemoveObject readRemoveObject(Reader& body, int version);
DoAction readDoAction(Reader& body);
DoInitAction readDoInitAction(Reader& body);
UnparsedTag keepUnparsed(std::uint16_t code, Reader& body);

} // namespace vdn::swf
