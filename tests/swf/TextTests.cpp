#include "engine/swf/Movie.h"
#include "tests/swf/FormatErrorMatch.h"
#include "tests/swf/TestMovies.h"
#include "tests/swfwriter/TextWriter.h"

#include <gtest/gtest.h>

namespace vdn::swf::test {
namespace {

template<typename Definition>
const Definition& readBack(const MovieDefinition& movie, std::uint16_t id)
{
    const Character* character = movie.character(id);
    EXPECT_NE(character, nullptr);
    return std::get<Definition>(*character);
}

Text helloText(int version)
{
    Text text{5, static_cast<std::uint8_t>(version), {{-20}, {2000}, {0}, {400}}, Matrix{1, 1, 0, 0, {100}, {300}}};
    TextRecord first{1, Rgba{255, 0, 0, version == 1 ? std::uint8_t{255} : std::uint8_t{128}}, Twips{10}, Twips{240},
                     Twips{480}, {{0, {200}}, {3, {180}}, {70000, {-5}}}};
    TextRecord second{std::nullopt, std::nullopt, std::nullopt, Twips{-480}, std::nullopt, {{1, {0}}}};
    TextRecord empty{2, std::nullopt, std::nullopt, std::nullopt, Twips{20}, {}};
    text.records = {first, second, empty};
    return text;
}

TEST(Text, StaticTextReadsBackAsWritten)
{
    const std::vector<std::pair<const char*, Text>> rows = {
        {"DefineText: RGB colour, font change, wide glyph index, negative advance", helloText(1)},
        {"DefineText2: RGBA colour", helloText(2)},
        {"no records", Text{6, 1, {}, Matrix{}, {}}},
    };
    for (const auto& [name, text] : rows) {
        SCOPED_TRACE(name);
        const auto movie = parseTags(8, [&](swfwriter::MovieWriter& writer) {
            writer.tag(text.version == 1 ? TagCode::DefineText : TagCode::DefineText2, swfwriter::defineTextBody(text));
            writer.showFrame();
        });
        EXPECT_EQ(readBack<Text>(*movie, text.id), text);
    }
}

TEST(Text, EditTextReadsEveryFlagAndField)
{
    std::vector<std::pair<const char*, EditText>> rows;
    rows.emplace_back("no optional fields", EditText{7, {{0}, {2000}, {0}, {400}}});
    {
        EditText edit{8, {{-40}, {4000}, {-40}, {800}}};
        edit.fontId = 2;
        edit.fontHeight = Twips{240};
        edit.color = Rgba{0, 0, 255, 200};
        edit.maxLength = 40;
        edit.layout = EditTextLayout{TextAlign::Justify, {40}, {60}, {20}, {-10}};
        edit.variableName = "_root.score";
        edit.initialText = "<p>Score: <b>0</b></p>";
        edit.wordWrap = edit.multiline = edit.password = edit.readOnly = true;
        edit.autoSize = edit.noSelect = edit.border = edit.wasStatic = edit.html = edit.useOutlines = true;
        rows.emplace_back("every field and flag", edit);
        edit.fontId.reset();
        edit.fontClass = "EmbeddedSans";
        rows.emplace_back("font by class name", edit);
        edit.fontClass.reset();
        edit.fontHeight.reset();
        edit.initialText = "";
        rows.emplace_back("no font, empty initial text", edit);
    }
    for (const auto& [name, edit] : rows) {
        SCOPED_TRACE(name);
        const auto movie = parseTags(9, [&](swfwriter::MovieWriter& writer) {
            writer.tag(TagCode::DefineEditText, swfwriter::defineEditTextBody(edit));
            writer.showFrame();
        });
        EXPECT_EQ(readBack<EditText>(*movie, edit.id), edit);
    }
}

TEST(Text, AlignmentPastJustifyReadsAsLeft)
{
    EditText edit{7, {}};
    edit.layout = EditTextLayout{TextAlign::Right};
    auto body = swfwriter::defineEditTextBody(edit);
    body.at(2 + 2 + 2) = 9; // id, rect, flags: the align byte
    const auto movie = parseMovie(oneTagMovie(8, TagCode::DefineEditText, body));
    const auto& layout = readBack<EditText>(*movie, 7).layout;
    ASSERT_TRUE(layout.has_value());
    EXPECT_EQ(layout->align, TextAlign::Left);
}

TEST(Text, CsmTextSettingsApplyToTheTextDefinedBefore)
{
    const CsmTextSettings settings{1, 2, -50.5f, 100.25f};
    const Text text = helloText(2);
    const EditText edit{9, {}};
    const auto movie = parseTags(8, [&](swfwriter::MovieWriter& writer) {
        writer.tag(TagCode::CSMTextSettings, swfwriter::csmTextSettingsBody(9, CsmTextSettings{}));
        writer.tag(TagCode::DefineText2, swfwriter::defineTextBody(text));
        writer.tag(TagCode::DefineEditText, swfwriter::defineEditTextBody(edit));
        writer.tag(TagCode::CSMTextSettings, swfwriter::csmTextSettingsBody(text.id, settings));
        writer.tag(TagCode::CSMTextSettings, swfwriter::csmTextSettingsBody(edit.id, settings));
        writer.tag(TagCode::CSMTextSettings, swfwriter::csmTextSettingsBody(77, settings));
        writer.showFrame();
    });
    EXPECT_EQ(readBack<Text>(*movie, text.id).csmSettings, settings);
    EXPECT_EQ(readBack<EditText>(*movie, edit.id).csmSettings, settings);
    EXPECT_EQ(movie->character(77), nullptr);
}

TEST(Text, MalformedTextsFailAtTheFaultyField)
{
    const std::size_t at = firstLongTagBodyOffset;
    const Text one{5, 1, {}, Matrix{}, {TextRecord{1, std::nullopt, std::nullopt, std::nullopt, Twips{20}, {{1, {2}}}}}};
    const auto body = swfwriter::defineTextBody(one);
    // id (2), rect (2), matrix (1), glyph bits (1), advance bits (1).
    auto wideIndexes = body;
    wideIndexes.at(5) = 33;
    auto moreGlyphs = body;
    moreGlyphs.at(7 + 1 + 2 + 2) = 40; // record flags, font, height: the glyph count
    EditText laidOut{7, {}};
    laidOut.layout = EditTextLayout{};
    auto cutLayout = swfwriter::defineEditTextBody(laidOut);
    cutLayout.resize(8);
    const std::vector<MalformedTag> rows = {
        {"33-bit glyph indexes", TagCode::DefineText, wideIndexes, {ErrorKind::Invalid, at + 5, "DefineText"}},
        {"more glyphs than bits left", TagCode::DefineText, moreGlyphs, {ErrorKind::Truncated, at + 13, "DefineText"}},
        {"edit text cut in its layout", TagCode::DefineEditText, cutLayout, {ErrorKind::Truncated, at + 7, "DefineEditText"}},
    };
    expectEachToFail(rows);
}

} // namespace
} // namespace vdn::swf::test
