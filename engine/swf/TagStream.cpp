#include "engine/swf/TagStream.h"

#include "engine/swf/Tags.h"

namespace vdn::swf {

std::optional<Tag> readTag(Reader& stream)
{
    if (stream.atEnd())
        return std::nullopt;
    const std::size_t offset = stream.offset();
    if (stream.remaining() < 2)
        stream.fail(ErrorKind::Truncated, "tag header cut off, " + std::to_string(stream.remaining()) + " byte left");
    const std::uint16_t codeAndLength = stream.readU16();
    const std::uint16_t code = codeAndLength >> 6;
    std::size_t length = codeAndLength & 0x3F;
    const std::string_view name = tagName(code);
    if (length == 0x3F) {
        if (stream.remaining() < 4)
            throw FormatError(ErrorKind::Truncated, offset, std::string(name),
                              "long tag header cut off, " + std::to_string(stream.remaining()) + " bytes left");
        length = stream.readU32();
    }
    if (length > stream.remaining())
        throw FormatError(ErrorKind::Truncated, offset, std::string(name),
                          "tag of " + std::to_string(length) + " bytes, " + std::to_string(stream.remaining())
                              + " bytes left");
    return Tag{code, offset, stream.subReader(length, name)};
}

} // namespace vdn::swf
