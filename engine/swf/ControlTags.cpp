#include "engine/swf/ControlTags.h"

#include "engine/swf/Reader.h"

namespace vdn::swf {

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
    return DoAction{body.copyRest("bytes of tag data")};
}

DoInitAction readDoInitAction(Reader& body)
{
    DoInitAction action;
    action.spriteId = body.readU16();
    action.actions = body.copyRest("bytes of tag data");
    return action;
}

UnparsedTag keepUnparsed(std::uint16_t code, Reader& body)
{
    return UnparsedTag{code, body.copyRest("bytes of tag data")};
}

} // namespace vdn::swf
