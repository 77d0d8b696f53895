#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace vdn::swf {

// Turns text in the code page of the machine a movie was made on into
// UTF-8. Movies of SWF 5 and earlier hold their strings that way (Shift-JIS
// on a Japanese system, Windows-1252 on a Western one); the file does not
// say which, so the player supplies its guess from the user's locale.
using LegacyTextDecoder = std::function<std::string(std::string_view bytes)>;

// A string of such a movie as UTF-8. Bytes that already are valid UTF-8
// (ASCII, and the text of later authoring tools) stay as they are: legacy
// double-byte text is almost never valid UTF-8 by chance. Without a decoder
// the bytes are read as Latin-1, so the result is always valid UTF-8.
[[nodiscard]] std::string textOfFile(std::string_view bytes, const LegacyTextDecoder& decoder);
// Text known to be in the code page, valid UTF-8 or not: through the
// decoder, or read as Latin-1 without one.
[[nodiscard]] std::string textInCodePage(std::string_view bytes, const LegacyTextDecoder& decoder);
[[nodiscard]] bool isValidUtf8(std::string_view bytes);

} // namespace vdn::swf
