#include "engine/swf/ControlTags.h"

#include "engine/swf/Reader.h"

namespace vdn::swf {

namespace {

std::vector<std::uint8_t> restOf(Reader& body)
{
    const auto bytes = body.readRest();
    body.charge(bytes.size(), 1, "bytes of tag data");
    return {bytes.begin(), bytes.end()};
}

} // namespace

FrameLabel readFrameLabel(Reader& body)
{
    FrameLabel label;
    label.name = body.readString();
    // The anchor flag byte came with SWF 6; older files end after the name.
    label.isNamedAnchor = !body.atEnd() && body.readU8() == 1;
    return label;
}

RemoveObject readRemoveObject(Reader& body, int version)
{
    RemoveObject remove;
    if (version == 1)
        remove.characterId = body.readU16();
    remove.depth = body.readU16();
    return remove;
}

DoAction readDoAction(Reader& body)
{
    return DoAction{restOf(body)};
}

DoInitAction readDoInitAction(Reader& body)
{
    DoInitAction action;
    action.spriteId = body.readU16();
    action.actions = restOf(body);
    return action;
}

UnparsedTag keepUnparsed(std::uint16_t code, Reader& body)
{
    return UnparsedTag{code, restOf(body)};
}

} // namespace vdn::swf
