#pragma once

#include <optional>
#include <string>
#include <string_view>

// The text rules of the settings file, apart from any file: how a value is
// found in the file's bytes and how the bytes change when one key is written.
// They follow what the Windows private-profile functions do with the same
// file, so a file written there or edited by hand reads the same here:
// - a line "[name]" opens a section; the name is what stands between "[" and
//   the last "]", trimmed. A line that opens with "[" and has no "]" opens
//   nothing and is kept as an unreadable line;
// - a line "name=value" is a key; a line without "=" is unreadable and kept;
// - a line whose first non-blank byte is ";" is a comment; lines before the
//   first section belong to no section;
// - names match without regard to ASCII case; blanks around names and values
//   are trimmed, then one pair of enclosing double or single quotes is taken
//   off the value; a NUL byte ends the value;
// - the first occurrence of a key in a section counts, and of a section in
//   the file: a section that stands again later is neither read nor written;
// - a UTF-8 byte-order mark at the start is skipped; lines end in LF or CR LF
//   and the last one may have no line end.
// Text is bytes: no encoding is assumed or converted.
namespace vdn::ini {

// The value of key in section, as it reads; nullopt when the section or the
// key is missing. A key that stands with an empty value reads as "".
[[nodiscard]] std::optional<std::string> lookup(std::string_view text, std::string_view section,
                                                std::string_view key);

// False for a write that could not be read back as given, or would break the
// file's lines: a line end or NUL in any part, a key holding "=" or opening
// with ";" or "[", a name with blanks at its ends.
[[nodiscard]] bool canStore(std::string_view section, std::string_view key, std::string_view value);

// The text with key set to value; every other line stays byte for byte.
// An existing key keeps its line, up to where its old value began. A new key
// goes after the last non-blank line of its section, a new section at the end
// of the text. New lines take the text's own line end (LF when it has none).
// A value that would lose blanks or quotes at its ends on reading is written
// in double quotes. Requires canStore(section, key, value).
[[nodiscard]] std::string withValue(std::string_view text, std::string_view section, std::string_view key,
                                    std::string_view value);

} // namespace vdn::ini
