#pragma once

#include "engine/swf/Color.h"
#include "engine/swf/Matrix.h"
#include "engine/swf/Rect.h"
#include "engine/swf/Twips.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vdn::swf {

class Reader;

// CSMTextSettings: how the advanced anti-aliasing renders a text or edit
// text.
struct CsmTextSettings {
    std::uint8_t useFlashType = 0; // 0 normal renderer, 1 advanced
    std::uint8_t gridFit = 0;      // 0 none, 1 pixel, 2 subpixel (LCD)
    float thickness = 0;
    float sharpness = 0;

    bool operator==(const CsmTextSettings&) const = default;
};

// GLYPHENTRY: a glyph of the record's font and the pen's advance after it.
struct GlyphEntry {
    std::uint32_t index = 0;
    Twips advance;

    bool operator==(const GlyphEntry&) const = default;
};

// TEXTRECORD: a run of glyphs; a style field left out keeps the previous
// record's value. The font and its height always come together.
struct TextRecord {
    std::optional<std::uint16_t> fontId;
    std::optional<Rgba> color; // opaque in DefineText, which has no alpha
    std::optional<Twips> xOffset;
    std::optional<Twips> yOffset;
    std::optional<Twips> height; // with fontId
    std::vector<GlyphEntry> glyphs;

    bool operator==(const TextRecord&) const = default;
};

// DefineText and DefineText2: static text, glyphs placed by the author.
struct Text {
    std::uint16_t id = 0;
    std::uint8_t version = 1;
    Rect bounds;
    Matrix matrix;
    std::vector<TextRecord> records;
    std::optional<CsmTextSettings> csmSettings;

    bool operator==(const Text&) const = default;
};

enum class TextAlign : std::uint8_t { Left = 0, Right = 1, Center = 2, Justify = 3 };

// HasLayout of DefineEditText.
struct EditTextLayout {
    TextAlign align = TextAlign::Left; // a value past Justify reads as Left
    Twips leftMargin;
    Twips rightMargin;
    Twips indent;
    Twips leading; // signed: lines may overlap

    bool operator==(const EditTextLayout&) const = default;
};

// DefineEditText: a text field, its text typed or set by script.
struct EditText {
    std::uint16_t id = 0;
    Rect bounds;
    std::optional<std::uint16_t> fontId;
    std::optional<std::string> fontClass; // a font by its class name (SWF 9 on)
    std::optional<Twips> fontHeight;      // with fontId or fontClass
    std::optional<Rgba> color;
    std::optional<std::uint16_t> maxLength;
    std::optional<EditTextLayout> layout;
    std::string variableName;
    std::optional<std::string> initialText; // HTML when html is set
    bool wordWrap = false;
    bool multiline = false;
    bool password = false;
    bool readOnly = false;
    bool autoSize = false;
    bool noSelect = false;
    bool border = false;
    bool wasStatic = false;
    bool html = false;
    bool useOutlines = false; // draw with the font's glyphs, not a device font
    std::optional<CsmTextSettings> csmSettings;

    bool operator==(const EditText&) const = default;
};

// version: 1 (DefineText, RGB colours) or 2 (DefineText2, RGBA).
Text readDefineText(Reader& body, int version);
EditText readDefineEditText(Reader& body);

// CSMTextSettings, and the text it applies to.
struct CsmTextSettingsTag {
    std::uint16_t textId = 0;
    CsmTextSettings settings;
};
CsmTextSettingsTag readCsmTextSettings(Reader& body);

} // namespace vdn::swf
