#pragma once

#include "engine/swf/LegacyText.h"

#include <QLocale>
#include <QString>

namespace vdn {

// The Windows code page a movie made on a machine of this locale's language
// most likely holds its SWF 5 text in: Shift-JIS for Japanese, GBK for
// Simplified Chinese, Windows-1251 for Russian, ... and Windows-1252 else.
[[nodiscard]] QString legacyCodePageName(const QLocale& locale);

// A decoder from that code page to UTF-8, for the movie reader and the
// interpreter. Bytes the code page cannot map become U+FFFD.
[[nodiscard]] swf::LegacyTextDecoder legacyTextDecoder(const QLocale& locale = QLocale::system());

// For text in the code page of whatever system wrote it, which nothing
// names: Shift-JIS when the bytes read as Japanese double-byte text, the
// commonest such text on the Web, and else the locale's page as above.
// Where the locale's page is itself double-byte, that page.
[[nodiscard]] swf::LegacyTextDecoder guessingTextDecoder(const QLocale& locale = QLocale::system());

// Whether every byte above 0x7F is the lead of a Shift-JIS double-byte
// character with its trail byte, and two such characters stand together,
// one led by a byte of kana and the commoner kanji (0x81 to 0x9F). Western
// text in a Windows page has accented letters (0xC0 to 0xFF) and
// punctuation (0x80 to 0x9F) that may pair with the letter after them, but
// one at a time between ASCII letters, not two pairs in a row.
[[nodiscard]] bool readsAsShiftJis(std::string_view bytes);

} // namespace vdn
