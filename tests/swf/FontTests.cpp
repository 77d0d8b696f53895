#include "engine/swf/Movie.h"
#include "tests/swf/FormatErrorMatch.h"
#include "tests/swf/TestMovies.h"
#include "tests/swfwriter/FontWriter.h"
#include "tests/swfwriter/ShapeWriter.h"

#include <gtest/gtest.h>

namespace vdn::swf::test {
namespace {

using swfwriter::polygon;

TagCode fontCode(int version)
{
    return version == 1 ? TagCode::DefineFont : version == 2 ? TagCode::DefineFont2 : TagCode::DefineFont3;
}

const Font& readFont(const MovieDefinition& movie, std::uint16_t id)
{
    const Character* character = movie.character(id);
    EXPECT_NE(character, nullptr);
    return std::get<Font>(*character);
}

// A triangle, a square and an empty glyph (a space).
std::vector<std::vector<ShapeRecord>> threeGlyphs()
{
    return {polygon({{{0}, {0}}, {{500}, {-1000}}, {{1000}, {0}}}, 1, 0),
            polygon({{{0}, {0}}, {{0}, {-800}}, {{800}, {-800}}, {{800}, {0}}}, 1, 0),
            {}};
}

FontLayout layoutOf(std::size_t glyphs)
{
    FontLayout layout{900, 200, 50};
    for (std::size_t i = 0; i < glyphs; ++i) {
        layout.advances.push_back(static_cast<std::int16_t>(1000 + i));
        layout.bounds.push_back({{0}, {Twips{static_cast<std::int32_t>(100 * i)}}, {-1000}, {0}});
    }
    return layout;
}

struct FontRow {
    const char* name;
    Font font;
    bool wideOffsets = false;
};

std::vector<FontRow> fontRows()
{
    std::vector<FontRow> rows;
    rows.push_back({"DefineFont: glyphs only", Font{3, 1, threeGlyphs()}});
    {
        Font font{4, 2, threeGlyphs(), "Arial"};
        font.flags.ansi = true;
        font.flags.bold = true;
        font.codes = {'A', 'B', ' '};
        rows.push_back({"DefineFont2: narrow codes, no layout", font});
        font.layout = layoutOf(3);
        font.layout->kerning = {{'A', 'B', -40}, {'B', 'A', 25}};
        rows.push_back({"DefineFont2: wide offsets, layout and kerning", font, true});
    }
    {
        Font font{5, 3, threeGlyphs(), "\xe3\x83\x95\xe3\x82\xa9\xe3\x83\xb3\xe3\x83\x88"};
        font.flags = {true, true, false, true, false, true};
        font.languageCode = 3;
        font.codes = {0x30D5, 0x30A9, 0x3000};
        font.layout = layoutOf(3);
        font.layout->kerning = {{0x30D5, 0x30A9, -300}};
        rows.push_back({"DefineFont3: wide codes, Shift-JIS, small text, italic, language", font});
    }
    rows.push_back({"DefineFont2 without glyphs (a device font)", Font{6, 2, {}, "_sans"}});
    return rows;
}

TEST(Font, EveryVersionReadsBackAsWritten)
{
    for (const FontRow& row : fontRows()) {
        SCOPED_TRACE(row.name);
        const auto movie = parseTags(8, [&](swfwriter::MovieWriter& writer) {
            writer.tag(fontCode(row.font.version), swfwriter::defineFontBody(row.font, row.wideOffsets));
            writer.showFrame();
        });
        EXPECT_EQ(readFont(*movie, row.font.id), row.font);
        EXPECT_TRUE(movie->frames.at(0).tags.empty());
    }
}

TEST(Font, LaterTagsAddToTheFontDefinedBefore)
{
    const Font glyphsOnly{3, 1, threeGlyphs()};
    const FontInfoTag info{3, "Times", {false, false, true, false, true, false}, std::nullopt, {'x', 'y', 'z'}};
    const FontInfoTag info2{3, "Times", {true, false, false, false, false, true}, 2, {0x3042, 0x3044, 0x3046}};
    const FontAlignZones zones{1, {{{{0.5f, 0.25f}, {-2, 1024}}, true, true}, {{}, false, true}, {{{0, 0}}, true}}};
    struct Row {
        const char* name;
        std::function<void(swfwriter::MovieWriter&)> write;
        std::function<void(Font&)> expect;
    };
    const std::vector<Row> rows = {
        {"DefineFontInfo: name, flags and narrow codes",
         [&](auto& w) { w.tag(TagCode::DefineFontInfo, swfwriter::defineFontInfoBody(info)); },
         [&](Font& f) { f.name = info.name, f.flags = info.flags, f.codes = info.codes; }},
        {"DefineFontInfo2: wide codes and language",
         [&](auto& w) { w.tag(TagCode::DefineFontInfo2, swfwriter::defineFontInfoBody(info2)); },
         [&](Font& f) { f.name = info2.name, f.flags = info2.flags, f.codes = info2.codes, f.languageCode = 2; }},
        {"DefineFontName",
         [&](auto& w) { w.tag(TagCode::DefineFontName, swfwriter::defineFontNameBody({3, "Times New", "(c) Someone"})); },
         [&](Font& f) { f.displayName = "Times New", f.copyright = "(c) Someone"; }},
        {"DefineFontAlignZones",
         [&](auto& w) { w.tag(TagCode::DefineFontAlignZones, swfwriter::defineFontAlignZonesBody(3, zones)); },
         [&](Font& f) { f.alignZones = zones; }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto movie = parseTags(8, [&](swfwriter::MovieWriter& writer) {
            writer.tag(TagCode::DefineFontName, swfwriter::defineFontNameBody({3, "too early", ""}));
            writer.tag(TagCode::DefineFont, swfwriter::defineFontBody(glyphsOnly));
            row.write(writer);
            writer.tag(TagCode::DefineFontInfo, swfwriter::defineFontInfoBody({77, "no such font"}));
            writer.showFrame();
        });
        Font expected = glyphsOnly;
        row.expect(expected);
        EXPECT_EQ(readFont(*movie, 3), expected);
        EXPECT_EQ(movie->character(77), nullptr);
    }
}

TEST(Font, DefineFont4KeepsItsFontDataAsBytes)
{
    const std::vector<CffFont> rows = {{8, "Embedded", true, false, {'O', 'T', 'T', 'O', 0, 1}},
                                       {9, "Device", false, true, {}}};
    for (const CffFont& font : rows) {
        SCOPED_TRACE(font.name);
        const auto movie = parseTags(10, [&](swfwriter::MovieWriter& writer) {
            writer.tag(TagCode::DefineFont4, swfwriter::defineFont4Body(font));
        });
        EXPECT_EQ(std::get<CffFont>(*movie->character(font.id)), font);
    }
}

TEST(Font, MalformedFontsFailAtTheFaultyField)
{
    const std::size_t at = firstLongTagBodyOffset;
    auto backwards = swfwriter::defineFontBody(Font{3, 1, threeGlyphs()});
    backwards.at(4) = 2; // the second glyph starts inside the offset table
    backwards.at(5) = 0;
    auto tooManyOffsets = swfwriter::defineFontBody(Font{3, 1, threeGlyphs()});
    tooManyOffsets.at(2) = 0xFE; // first offset: 127 glyphs
    // DefineFont2: id (2), flags (1), language (1), name (1 + 1), glyph count (2), offsets.
    const Font named{4, 2, threeGlyphs(), "A", {}, 0, {1, 2, 3}};
    auto earlyCodeTable = swfwriter::defineFontBody(named);
    earlyCodeTable.at(8 + 6) = 8; // CodeTableOffset before the last glyph ends
    earlyCodeTable.at(8 + 7) = 0;
    const std::size_t lastGlyph = 8 + (earlyCodeTable.at(8 + 4) | (earlyCodeTable.at(8 + 5) << 8));
    auto moreGlyphs = swfwriter::defineFontBody(named);
    moreGlyphs.at(6) = 0xFF;
    Font kerned = named;
    kerned.layout = layoutOf(3);
    auto moreKerning = swfwriter::defineFontBody(kerned);
    moreKerning.at(moreKerning.size() - 2) = 50;
    // A glyph whose end is wrong fails where that glyph starts.
    const std::vector<MalformedTag> rows = {
        {"glyph offset inside the offset table", TagCode::DefineFont, backwards, {ErrorKind::Invalid, at + 8, "DefineFont"}},
        {"more glyph offsets than bytes", TagCode::DefineFont, tooManyOffsets, {ErrorKind::Truncated, at + 4, "DefineFont"}},
        {"code table before the last glyph ends", TagCode::DefineFont2, earlyCodeTable, {ErrorKind::Invalid, at + lastGlyph, "DefineFont2"}},
        {"more glyphs than bytes", TagCode::DefineFont2, moreGlyphs, {ErrorKind::Truncated, at + 8, "DefineFont2"}},
        {"more kerning records than bytes", TagCode::DefineFont2, moreKerning,
         {ErrorKind::Truncated, at + moreKerning.size(), "DefineFont2"}},
    };
    expectEachToFail(rows);
}

} // namespace
} // namespace vdn::swf::test
