#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>

namespace vdn::swf {

// Why a movie could not be read. Truncated: the data ends before a record
// does (a cut download). Invalid: the bytes contradict the format.
// Unsupported: well-formed, but beyond what this reader accepts (a limit).
enum class ErrorKind { Invalid, Truncated, Unsupported };

// The one error of the format layer. The offset counts bytes in the
// uncompressed file (as if it were an FWS file, header included), so the same
// fault has the same offset whichever compression the file used.
class FormatError : public std::runtime_error {
public:
    FormatError(ErrorKind kind, std::size_t offset, std::string tagName, const std::string& detail);

    [[nodiscard]] ErrorKind kind() const { return m_kind; }
    [[nodiscard]] std::size_t offset() const { return m_offset; }
    // Empty when the fault is outside any tag (the header, the tag stream).
    [[nodiscard]] const std::string& tagName() const { return m_tagName; }

private:
    ErrorKind m_kind;
    std::size_t m_offset;
    std::string m_tagName;
};

// The movie as read would take more memory than a movie may: the whole
// movie is refused, whichever tag crossed the limit.
class MemoryLimitError : public FormatError {
public:
    using FormatError::FormatError;
};

[[nodiscard]] const char* errorKindName(ErrorKind kind);

} // namespace vdn::swf
