// The text of loaded files, by the loading movie's version and
// System.useCodepage: what the bytes become as a script's strings.
#include "engine/stage/LegacyCodePage.h"
#include "engine/stage/Stage.h"
#include "tests/avm1/ActionAssembler.h"
#include "tests/stage/MemoryLoader.h"
#include "tests/swfwriter/MovieWriter.h"

#include <gtest/gtest.h>

namespace vdn {
namespace {

// Loaded text (loadVariablesNum) by the movie's version and System.useCodepage.
TEST(LoadedTextTest, LoadedTextIsReadByTheMoviesVersionAndUseCodepage)
{
    const std::string utf8 = "\xC3\x84\xC3\x96 \xE7\x89\x87";     // "ÄÖ 片" in UTF-8
    const std::string latin1 = "\xC4\xD6\xDC \xDF";                  // "ÄÖÜ ß" in Latin-1
    const std::string shiftJis = "\x95\xD0\x89\xBC\x96\xBC";       // "片仮名" in Shift-JIS
    const std::string surrogates = "\xED\xA0\xBD\xED\xB8\x80";     // U+1F600 as two encoded halves
    const swf::LegacyTextDecoder system = legacyTextDecoder();
    struct Row {
        const char* name;
        int version;
        bool useCodepage;
        std::vector<std::string> expected; // utf8, latin1, shiftJis, surrogates, BOM
    };
    const std::vector<Row> rows = {
        {"SWF 5: the system's page, byte for byte", 5, false,
         {swf::textInCodePage(utf8, system), swf::textInCodePage(latin1, system),
          swf::textInCodePage(shiftJis, system), swf::textInCodePage(surrogates, system), "\xC3\x84"}},
        {"SWF 6: UTF-8, or the system's page when it is not", 6, false,
         {utf8, swf::textInCodePage(latin1, system), swf::textInCodePage(shiftJis, system), "\xF0\x9F\x98\x80",
          "\xC3\x84"}},
        {"SWF 6 and useCodepage: UTF-8, or the page the bytes read in", 6, true,
         {utf8, swf::textInCodePage(latin1, system), "\xE7\x89\x87\xE4\xBB\xAE\xE5\x90\x8D",
          swf::textInCodePage(surrogates, system), "\xC3\x84"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        test::MemoryLoader loader;
        const std::vector<std::string> bodies{utf8, latin1, shiftJis, surrogates, "\xC3\x84"};
        avm1::test::ActionAssembler first;
        if (row.useCodepage)
            first.push({"System"}).op(avm1::ActionCode::GetVariable).push({"useCodepage", true}).op(
                avm1::ActionCode::SetMember);
        avm1::test::ActionAssembler second;
        for (std::size_t i = 0; i < bodies.size(); ++i) {
            const std::string file = "f" + std::to_string(i) + ".txt";
            // The last file starts with UTF-8's byte-order mark.
            const std::string text =
                (i + 1 == bodies.size() ? "\xEF\xBB\xBF" : "") + ("v" + std::to_string(i) + "=" + bodies[i]);
            loader.files[file] = std::vector<std::uint8_t>(text.begin(), text.end());
            first.push({file, "_level0"}).record(static_cast<std::uint8_t>(avm1::ActionCode::GetUrl2), {0x80});
            second.push({"v" + std::to_string(i)}).op(avm1::ActionCode::GetVariable).op(avm1::ActionCode::Trace);
        }
        second.op(avm1::ActionCode::Stop);
        swfwriter::MovieWriter writer(row.version);
        writer.tag(swf::TagCode::DoAction, first.bytes());
        writer.showFrame();
        writer.tag(swf::TagCode::DoAction, second.bytes());
        writer.showFrame();
        std::vector<std::string> lines;
        stage::Stage stage(swf::parseMovie(writer.finish(swf::Compression::None)),
                           {.loader = &loader, .trace = [&lines](std::string_view line) { lines.emplace_back(line); }});
        stage.beat();
        EXPECT_EQ(lines, row.expected);
    }
}

} // namespace
} // namespace vdn
