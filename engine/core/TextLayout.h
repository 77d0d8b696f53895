#pragma once

#include "engine/core/StyledText.h"
#include "engine/core/TextFonts.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace vdn::core {

// Flash Player keeps text 2 pixels inside a field's box on every side.
inline constexpr double TextGutter = 2;
// What a bulleted paragraph shows before its first line.
inline constexpr char16_t BulletCharacter = u'\u2022';

struct TextLayoutSettings {
    double width = 100; // of the field's box, pixels
    bool wordWrap = false;
    bool embedFonts = false;
    bool password = false;
    int swfVersion = 8; // of the movie the field is in
    std::optional<std::uint16_t> fontId; // the field's own font
    TextFormat bulletFormat = TextFormat::fieldDefault(); // the field's format for new text, which sets bullets
};

// One laid-out line: the characters [begin, end) (its break included),
// where its pen starts and its baseline lies, in the field's pixels before
// scrolling.
struct TextLine {
    std::size_t begin = 0;
    std::size_t end = 0;
    double x = 0;
    double top = 0;
    double width = 0;  // what the line measures, from its pen's start
    double ascent = 0;
    double descent = 0;
    double leading = 0;
    std::optional<std::size_t> bulletFace; // into TextLayout::faces, on a bulleted paragraph's first line
    double bulletX = 0;                    // where the bullet's pen starts
    [[nodiscard]] double baseline() const { return top + ascent; }
    [[nodiscard]] double height() const { return ascent + descent + leading; }
};

// Where each character is: its line, its pen position and advance.
struct LaidCharacter {
    double x = 0;
    double advance = 0;
    std::size_t line = 0;
    std::size_t faceIndex = 0; // into TextLayout::faces
};

struct TextLayout {
    std::vector<TextLine> lines;      // at least one, even for no text
    std::vector<LaidCharacter> characters;
    std::vector<FontFace> faces;      // one per run of the text
    double textWidth = 0;             // the widest line, without margins or alignment
    double textHeight = 0;
};

// Breaks the text into lines: at each '\r', and with wordWrap where the
// next word would pass the right margin (a word longer than the line is
// cut). Each paragraph takes its alignment, margins, indent and leading
// from its first character. A password field sets '*' for every character.
[[nodiscard]] TextLayout layoutText(const swf::MovieDefinition& movie, const StyledText& text,
                                    const TextLayoutSettings& settings);

} // namespace vdn::core
