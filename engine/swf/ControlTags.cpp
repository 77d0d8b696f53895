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

UnparsedTag keepUnparsed(std::uint16_t code, Reader& body)
{
    const auto bytes = body.readRest();
    return UnparsedTag{code, {bytes.begin(), bytes.end()}};
}

} // namespace vdn::swf
