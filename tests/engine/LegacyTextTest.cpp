// Text of movies made before SWF 6: the author's code page becomes UTF-8 the
// same way for the file's names and for the strings its scripts push.
#include "engine/stage/LegacyCodePage.h"
#include "engine/stage/Stage.h"
#include "tests/avm1/ActionAssembler.h"
#include "tests/swfwriter/ControlTagWriter.h"
#include "tests/swfwriter/MovieWriter.h"

#include <gtest/gtest.h>

namespace vdn {
namespace {

// "ラベル" and "日本" in Shift-JIS.
const std::string labelShiftJis = "\x83\x89\x83\x78\x83\x8B";
const std::string nameShiftJis = "\x93\xFA\x96\x7B";

TEST(LegacyTextTest, BytesBecomeUtf8)
{
    struct Row {
        const char* name;
        std::string bytes;
        bool useDecoder;
        std::string expected;
    };
    const swf::LegacyTextDecoder japanese = legacyTextDecoder(QLocale(QLocale::Japanese, QLocale::Japan));
    const std::vector<Row> rows = {
        {"ASCII stays", "Play", true, "Play"},
        {"UTF-8 of a later tool stays", "\xE6\x97\xA5\xE6\x9C\xAC", true, "\xE6\x97\xA5\xE6\x9C\xAC"},
        {"Shift-JIS decoded", nameShiftJis, true, "\xE6\x97\xA5\xE6\x9C\xAC"},
        {"half-width katakana decoded", "\xB1\xB2", true, "\xEF\xBD\xB1\xEF\xBD\xB2"},
        {"no decoder: Latin-1", "caf\xE9", false, "caf\xC3\xA9"},
        {"overlong form is not UTF-8", "\xC0\xAF", false, "\xC3\x80\xC2\xAF"},
        {"surrogate is not UTF-8", "\xED\xA0\x80", false, "\xC3\xAD\xC2\xA0\xC2\x80"},
        {"cut sequence is not UTF-8", "a\xE6\x97", false, "a\xC3\xA6\xC2\x97"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(swf::textOfFile(row.bytes, row.useDecoder ? japanese : swf::LegacyTextDecoder{}), row.expected);
    }
}

TEST(LegacyTextTest, CodePageFollowsTheLanguage)
{
    struct Row {
        QLocale locale;
        const char* codePage;
    };
    const std::vector<Row> rows = {
        {QLocale(QLocale::Japanese, QLocale::Japan), "windows-31j"},
        {QLocale(QLocale::Chinese, QLocale::China), "GBK"},
        {QLocale(QLocale::Chinese, QLocale::Taiwan), "Big5"},
        {QLocale(QLocale::Korean, QLocale::SouthKorea), "windows-949"},
        {QLocale(QLocale::Russian, QLocale::Russia), "windows-1251"},
        {QLocale(QLocale::Polish, QLocale::Poland), "windows-1250"},
        {QLocale(QLocale::German, QLocale::Germany), "windows-1252"},
        {QLocale::c(), "windows-1252"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.locale.name().toStdString());
        EXPECT_EQ(legacyCodePageName(row.locale).toStdString(), row.codePage);
        EXPECT_TRUE(legacyTextDecoder(row.locale)) << "Qt cannot decode " << row.codePage;
    }
    // Windows-1251 is not Latin-1: the same byte is another letter.
    EXPECT_EQ(legacyTextDecoder(QLocale(QLocale::Russian))("\xC4"), "\xD0\x94");
}

TEST(LegacyTextTest, TextOfNoNamedCodePageReadsAsShiftJisOnlyWhenItIsJapanese)
{
    struct Row {
        const char* name;
        std::string bytes;
        bool japanese;
    };
    const std::vector<Row> rows = {
        {"kanji", "\x95\xD0\x89\xBC\x96\xBC", true},
        {"kana among ASCII", "a=\x83\x89\x83\x78\x83\x8B&b=1", true},
        {"kanji led by 0xE0 to 0xEF next to one led lower", "\xE9\x9B\x93\xFA", true},
        {"one character alone", "a \x93\xFA b", false},
        {"Latin-1 letters", "\xC4\xD6\xDC \xDF", false},
        {"accented letters pairing with the next", "N\xE4he \xE9t\xE9", false},
        {"Windows-1252 quotes around a word", "\x93Hi\x94", false},
        {"an apostrophe before a letter", "it\x92s don\x92t", false},
        {"a lead with no trail", "\x95", false},
        {"ASCII", "plain", false},
    };
    const swf::LegacyTextDecoder western = guessingTextDecoder(QLocale::c());
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(readsAsShiftJis(row.bytes), row.japanese);
        const swf::LegacyTextDecoder& expected =
            row.japanese ? legacyTextDecoder(QLocale(QLocale::Japanese, QLocale::Japan))
                         : legacyTextDecoder(QLocale::c());
        EXPECT_EQ(western(row.bytes), expected(row.bytes));
    }
    // A double-byte system page is not second-guessed.
    const std::string korean = "\xB0\xA1\xB0\xA2";
    EXPECT_EQ(guessingTextDecoder(QLocale(QLocale::Korean))(korean), legacyTextDecoder(QLocale(QLocale::Korean))(korean));
}

// A SWF 5 movie, all in Shift-JIS: a sprite placed as "日本", a label
// "ラベル" on frame 2, and a script that traces the name it pushes, reaches
// the clip by it and goes to the label.
TEST(LegacyTextTest, Swf5ScriptsMeetTheMoviesNamesDecoded)
{
    swfwriter::TagWriter sprite;
    sprite.showFrame();
    swfwriter::MovieWriter writer(5);
    writer.tag(swf::TagCode::DefineSprite, swfwriter::defineSpriteBody(1, sprite));
    swf::PlaceObject place;
    place.version = 2;
    place.depth = 1;
    place.characterId = 1;
    place.name = nameShiftJis;
    writer.tag(swfwriter::placeObjectCode(2), swfwriter::placeObjectBody(place, 5));
    avm1::test::ActionAssembler script;
    script.push({nameShiftJis}).op(avm1::ActionCode::Trace);
    script.push({nameShiftJis}).op(avm1::ActionCode::GetVariable).push({"_name"}).op(avm1::ActionCode::GetMember)
        .op(avm1::ActionCode::Trace);
    std::vector<std::uint8_t> label(labelShiftJis.begin(), labelShiftJis.end());
    label.push_back(0);
    script.record(static_cast<std::uint8_t>(avm1::ActionCode::GoToLabel), label);
    writer.tag(swf::TagCode::DoAction, script.bytes());
    writer.showFrame();
    writer.tag(swf::TagCode::FrameLabel, label);
    avm1::test::ActionAssembler second;
    second.trace("frame 2").op(avm1::ActionCode::Stop);
    writer.tag(swf::TagCode::DoAction, second.bytes());
    writer.showFrame();
    const std::vector<std::uint8_t> file = writer.finish(swf::Compression::None);

    const swf::LegacyTextDecoder japanese = legacyTextDecoder(QLocale(QLocale::Japanese, QLocale::Japan));
    std::vector<std::string> lines;
    stage::Stage stage(swf::parseMovie(file, swf::defaultMemoryLimit, japanese),
                       {.trace = [&lines](std::string_view line) { lines.emplace_back(line); }, .legacyText = japanese});
    stage.beat();
    stage.beat();
    EXPECT_EQ(lines, (std::vector<std::string>{"\xE6\x97\xA5\xE6\x9C\xAC", "\xE6\x97\xA5\xE6\x9C\xAC", "frame 2"}));
}

} // namespace
} // namespace vdn
