#pragma once

#include "engine/swf/Rect.h"
#include "engine/swf/ShapeRecords.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vdn::swf {

class Reader;

// The style and encoding flags of DefineFont2, DefineFont3 and
// DefineFontInfo. Before SWF 6 the codes are in the encoding the flags
// name (ANSI, Shift-JIS, or the system's); from SWF 6 on they are UCS-2.
struct FontFlags {
    bool smallText = false; // glyphs aligned to pixels, for small sizes
    bool shiftJis = false;
    bool ansi = false;
    bool italic = false;
    bool bold = false;
    bool wideCodes = false; // codes stored in 16 bits

    bool operator==(const FontFlags&) const = default;
};

// KERNINGRECORD: an adjustment to the advance between two codes.
struct KerningRecord {
    std::uint16_t leftCode = 0;
    std::uint16_t rightCode = 0;
    std::int16_t adjustment = 0;

    bool operator==(const KerningRecord&) const = default;
};

// The layout of DefineFont2 and DefineFont3, in the font's units (the EM
// square is 1024 units; 20480 in DefineFont3, whose glyphs are in twips).
struct FontLayout {
    std::int16_t ascent = 0;
    std::int16_t descent = 0;
    std::int16_t leading = 0;
    std::vector<std::int16_t> advances; // one per glyph
    std::vector<Rect> bounds;           // one per glyph
    std::vector<KerningRecord> kerning;

    bool operator==(const FontLayout&) const = default;
};

// ZONERECORD of DefineFontAlignZones: where a glyph's stems lie, for the
// advanced anti-aliasing to snap them to pixels.
struct FontAlignZone {
    struct Data {
        float alignmentCoordinate = 0;
        float range = 0;

        bool operator==(const Data&) const = default;
    };
    std::vector<Data> data; // x then y when both are given
    bool maskX = false;
    bool maskY = false;

    bool operator==(const FontAlignZone&) const = default;
};

struct FontAlignZones {
    std::uint8_t csmTableHint = 0; // 0 thin, 1 medium, 2 thick
    std::vector<FontAlignZone> zones; // one per glyph

    bool operator==(const FontAlignZones&) const = default;
};

// DefineFont, DefineFont2 and DefineFont3, with what DefineFontInfo,
// DefineFontInfo2, DefineFontName and DefineFontAlignZones later add.
struct Font {
    std::uint16_t id = 0;
    std::uint8_t version = 1;
    // One shape per glyph, filled with fill style 1; in DefineFont3 in
    // twips of a 1024-pixel EM square, else in 1/20 of that.
    std::vector<std::vector<ShapeRecord>> glyphs;
    std::string name; // the file's bytes
    FontFlags flags;
    std::uint8_t languageCode = 0; // LANGCODE (DefineFont2 on, DefineFontInfo2)
    // The character code of each glyph, as many as the file gives: none for
    // a DefineFont without DefineFontInfo, and a DefineFontInfo may give
    // more or fewer than there are glyphs, so index with a check.
    std::vector<std::uint16_t> codes;
    std::optional<FontLayout> layout;
    // DefineFontName.
    std::optional<std::string> displayName;
    std::optional<std::string> copyright;
    std::optional<FontAlignZones> alignZones;

    bool operator==(const Font&) const = default;
};

// DefineFont4: an OpenType CFF font, kept as its bytes for a font engine.
struct CffFont {
    std::uint16_t id = 0;
    std::string name;
    bool italic = false;
    bool bold = false;
    std::vector<std::uint8_t> data; // empty: a device font by that name

    bool operator==(const CffFont&) const = default;
};

// version: 1, 2 or 3 (the tag).
Font readDefineFont(Reader& body, int version);
CffFont readDefineFont4(Reader& body);

// The tags that add to a font defined before them.
struct FontInfoTag {
    std::uint16_t fontId = 0;
    std::string name;
    FontFlags flags;
    std::optional<std::uint8_t> languageCode; // DefineFontInfo2
    std::vector<std::uint16_t> codes;
};
struct FontNameTag {
    std::uint16_t fontId = 0;
    std::string name;
    std::string copyright;
};
struct FontAlignZonesTag {
    std::uint16_t fontId = 0;
    FontAlignZones zones;
};
// version: 1 (DefineFontInfo) or 2 (DefineFontInfo2).
FontInfoTag readDefineFontInfo(Reader& body, int version);
FontNameTag readDefineFontName(Reader& body);
FontAlignZonesTag readDefineFontAlignZones(Reader& body);

} // namespace vdn::swf
