#include "engine/swf/FormatError.h"

#include <cstdio>

namespace vdn::swf {

namespace {

std::string composeMessage(std::size_t offset, const std::string& tagName, const std::string& detail)
{
    char position[32];
    std::snprintf(position, sizeof position, "at offset 0x%zX", offset);
    std::string message = tagName.empty() ? std::string(position) : tagName + " " + position;
    return message + ": " + detail;
}

} // namespace

FormatError::FormatError(ErrorKind kind, std::size_t offset, std::string tagName, const std::string& detail)
    : std::runtime_error(composeMessage(offset, tagName, detail))
    , m_kind(kind)
    , m_offset(offset)
    , m_tagName(std::move(tagName))
{
}

const char* errorKindName(ErrorKind kind)
{
    switch (kind) {
    case ErrorKind::Invalid:
        return "invalid";
    case ErrorKind::Truncated:
        return "truncated";
    case ErrorKind::Unsupported:
        return "unsupported";
    }
    return "?";
}

} // namespace vdn::swf
