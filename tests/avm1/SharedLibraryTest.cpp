// Shared libraries: a movie takes sprites, fonts, sounds and buttons from a
// library movie beside it (ImportAssets, ImportAssets2). The importing
// timeline waits at the frame before the import until the library is there;
// imported sprites place the library's own characters and run its actions;
// a library that cannot be had leaves its characters empty, and libraries
// that import one another are each loaded once.
#include "engine/core/ButtonObject.h"
#include "engine/core/MoviePlayer.h"
#include "engine/core/SharedLibraries.h"
#include "engine/stage/Stage.h"
#include "engine/swf/Movie.h"
#include "tests/avm1/ActionAssembler.h"
#include "tests/swfwriter/ButtonWriter.h"
#include "tests/swfwriter/ControlTagWriter.h"
#include "tests/swfwriter/FontWriter.h"
#include "tests/swfwriter/MovieWriter.h"
#include "tests/swfwriter/ShapeWriter.h"
#include "tests/swfwriter/SoundWriter.h"
#include "tests/swfwriter/TextWriter.h"

#include <map>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace vdn::avm1::test {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsSupersetOf;
using ::testing::Not;
using Lines = std::vector<std::string>;

// Serves files by URL; nothing answers until the test says so.
class LibraryLoader : public core::ResourceLoader {
public:
    void fetch(core::ResourceRequest request, Completion completion) override
    {
        requested.push_back(request.url);
        waiting.emplace_back(std::move(request.url), std::move(completion));
    }
    std::shared_ptr<core::BitmapBuffer> decodePicture(const std::vector<std::uint8_t>&) override { return nullptr; }
    // Answers what is waiting, and what those answers ask for in turn.
    void answerAll()
    {
        while (!waiting.empty()) {
            auto [url, completion] = std::move(waiting.front());
            waiting.erase(waiting.begin());
            core::ResourceResponse response;
            const auto file = files.find(url);
            if (file != files.end()) {
                response.outcome = core::ResourceResponse::Outcome::Loaded;
                response.bytes = file->second;
            } else if (anywhere && url.ends_with(anywhere->first)) {
                response.outcome = core::ResourceResponse::Outcome::Loaded;
                response.bytes = anywhere->second;
            }
            completion(std::move(response));
        }
    }

    std::map<std::string, std::vector<std::uint8_t>> files;
    // Served for every URL that ends in its name, in any folder.
    std::optional<std::pair<std::string, std::vector<std::uint8_t>>> anywhere;
    std::vector<std::string> requested;
    std::vector<std::pair<std::string, Completion>> waiting;
};

std::vector<std::uint8_t> traceOf(std::initializer_list<ActionAssembler::Item> partsLastAdded)
{
    ActionAssembler script;
    bool first = true;
    for (const auto& part : partsLastAdded) {
        if (const auto* name = std::get_if<const char*>(&part); name && std::string_view(*name).starts_with("$")) {
            script.push({*name + 1}).op(ActionCode::GetVariable);
        } else {
            script.push({part});
        }
        if (!first)
            script.op(ActionCode::Add2);
        first = false;
    }
    script.op(ActionCode::Trace);
    return script.bytes();
}

swf::Shape square(std::uint16_t id)
{
    swf::Shape shape{id, 1, {{0}, {200}, {0}, {200}}};
    shape.styles.fills = {swf::SolidFill{{200, 0, 0, 255}}};
    shape.records = swfwriter::polygon({{{0}, {0}}, {{200}, {0}}, {{200}, {200}}, {{0}, {200}}}, 1, 0);
    return shape;
}

void place(swfwriter::TagWriter& timeline, std::uint16_t id, std::uint16_t depth, std::string name, int version)
{
    swf::PlaceObject placeObject;
    placeObject.version = 2;
    placeObject.depth = depth;
    placeObject.characterId = id;
    placeObject.name = std::move(name);
    timeline.tag(swfwriter::placeObjectCode(2), swfwriter::placeObjectBody(placeObject, version));
}

// A sprite of one frame that traces `text` followed by its _name.
std::vector<std::uint8_t> tracingSprite(std::uint16_t id, const char* text)
{
    swfwriter::TagWriter timeline;
    timeline.tag(swf::TagCode::DoAction, traceOf({text, "$_name"}));
    timeline.showFrame();
    return swfwriter::defineSpriteBody(id, timeline);
}

// The library: sprite 11 "walker" (a square, and sprite 15 inside it, both
// the library's), font 12 "shared font", sound 13 "beep" (100 ms), button
// 14 "knob" (the square). Its sprites' init actions trace; its frame's own
// actions must never run, as a library is not played.
std::vector<std::uint8_t> library(int version)
{
    swfwriter::MovieWriter movie(static_cast<std::uint8_t>(version));
    movie.tag(swf::TagCode::DefineShape, swfwriter::defineShapeBody(square(10)));
    movie.tag(swf::TagCode::DefineSprite, tracingSprite(15, "inner "));
    swfwriter::TagWriter walker;
    place(walker, 10, 1, "", version);
    place(walker, 15, 2, "inner", version);
    walker.tag(swf::TagCode::DoAction, traceOf({"walker ", "$_name"}));
    walker.showFrame();
    movie.tag(swf::TagCode::DefineSprite, swfwriter::defineSpriteBody(11, walker));
    swf::Font font{12, 2, {swfwriter::polygon({{{0}, {0}}, {{100}, {0}}, {{100}, {100}}}, 1, 0)}, "SharedSans"};
    font.codes = {'A'};
    font.layout = swf::FontLayout{900, 200, 0, {1024}, {{{0}, {100}, {0}, {100}}}, {}};
    movie.tag(swf::TagCode::DefineFont2, swfwriter::defineFontBody(font));
    swf::Sound beep{13, {swf::SoundFormat::UncompressedLittleEndian, 3, false, false}, 4410,
                    std::vector<std::uint8_t>(4410, 128)};
    movie.tag(swf::TagCode::DefineSound, swfwriter::defineSoundBody(beep));
    swf::Button knob;
    knob.id = 14;
    knob.version = 2;
    knob.records = {{swf::ButtonState::Up | swf::ButtonState::HitTest, 10, 1}};
    movie.tag(swf::TagCode::DefineButton2, swfwriter::defineButtonBody(knob));
    movie.tag(swf::TagCode::ExportAssets,
              swfwriter::exportAssetsBody({{11, "walker"}, {12, "shared font"}, {13, "beep"}, {14, "knob"}}));
    movie.tag(swf::TagCode::DoInitAction, swfwriter::doInitActionBody({11, traceOf({"library init ", "$this"})}));
    movie.tag(swf::TagCode::DoAction, traceOf({"library frame ran"}));
    movie.showFrame();
    return movie.finish(swf::Compression::Zlib);
}

// The importer: frame 1 traces _framesloaded; frame 2 imports from lib.swf
// by `tag`, places the walker and the knob, a field in the shared font, and
// attaches a second walker and the beep by their imported names. Its own
// ids 10 and 15 are other sprites, which the library's must not be taken for.
std::vector<std::uint8_t> importer(int version, swf::TagCode tag, const std::string& libraryUrl = "lib.swf")
{
    swfwriter::MovieWriter movie(static_cast<std::uint8_t>(version));
    movie.tag(swf::TagCode::DoAction, traceOf({"loaded ", "$_framesloaded"}));
    movie.showFrame();
    const swf::ImportedAssets imported{
        libraryUrl, {{1, "walker"}, {2, "shared font"}, {3, "beep"}, {4, "knob"}, {5, "nothing"}}, 0};
    movie.tag(tag, swfwriter::importAssetsBody(imported, tag == swf::TagCode::ImportAssets ? 1 : 2));
    movie.tag(swf::TagCode::DefineSprite, tracingSprite(10, "wrong 10 "));
    movie.tag(swf::TagCode::DefineSprite, tracingSprite(15, "wrong 15 "));
    swf::EditText field;
    field.id = 6;
    field.bounds = {{0}, {2000}, {0}, {400}};
    field.fontId = 2;
    field.fontHeight = swf::Twips{240};
    field.initialText = "A";
    field.useOutlines = true;
    movie.tag(swf::TagCode::DefineEditText, swfwriter::defineEditTextBody(field));
    place(movie, 1, 1, "w", version);
    place(movie, 4, 3, "k", version);
    place(movie, 6, 4, "field", version);
    ActionAssembler script;
    script.push({10, "a", "walker", 3, "_root"}).op(ActionCode::GetVariable).push({"attachMovie"})
        .op(ActionCode::CallMethod).op(ActionCode::Pop);
    script.push({"s", 0, "Sound"}).op(ActionCode::NewObject).op(ActionCode::SetVariable);
    script.push({"beep", 1, "s"}).op(ActionCode::GetVariable).push({"attachSound"}).op(ActionCode::CallMethod)
        .op(ActionCode::Pop);
    script.push({"beep ", "s"}).op(ActionCode::GetVariable).push({"duration"}).op(ActionCode::GetMember)
        .op(ActionCode::Add2).op(ActionCode::Trace);
    script.push({"font ", 0, "field"}).op(ActionCode::GetVariable).push({"getTextFormat"})
        .op(ActionCode::CallMethod).push({"font"}).op(ActionCode::GetMember).op(ActionCode::Add2)
        .op(ActionCode::Trace);
    script.push({"w is ", "w"}).op(ActionCode::GetVariable).op(ActionCode::TypeOf).op(ActionCode::Add2)
        .op(ActionCode::Trace);
    script.op(ActionCode::Stop);
    movie.tag(swf::TagCode::DoAction, script.bytes());
    movie.showFrame();
    return movie.finish(swf::Compression::None);
}

class SharedLibraryTest : public ::testing::Test {
protected:
    void start(const std::vector<std::uint8_t>& file)
    {
        stage::StageSetup setup;
        setup.trace = [this](std::string_view line) { lines.emplace_back(line); };
        setup.loader = &loader;
        running.emplace(swf::parseMovie(file), std::move(setup));
    }
    void beats(int count)
    {
        for (int beat = 0; beat < count; ++beat)
            running->beat();
    }
    [[nodiscard]] core::MovieClip& root() { return running->timeline().root(); }

    LibraryLoader loader;
    Lines lines;
    std::optional<stage::Stage> running;
};

// What the importer traces once its library is there.
const Lines importedLines{"library init _level0", "walker w", "inner inner", "walker a", "beep 100",
                          "font SharedSans", "w is movieclip"};

TEST_F(SharedLibraryTest, EachVersionImportsByItsTagAndWaitsForTheLibrary)
{
    struct Row {
        int version;
        swf::TagCode tag;
        bool imports;
    };
    const Row rows[] = {
        {6, swf::TagCode::ImportAssets, true},   {7, swf::TagCode::ImportAssets, true},
        {7, swf::TagCode::ImportAssets2, true},  {8, swf::TagCode::ImportAssets2, true},
        {10, swf::TagCode::ImportAssets2, true}, {8, swf::TagCode::ImportAssets, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.version) + (row.tag == swf::TagCode::ImportAssets ? " ImportAssets" : " 2"));
        loader = {};
        lines.clear();
        loader.files["lib.swf"] = library(row.version);
        start(importer(row.version, row.tag));
        if (!row.imports) {
            // Flash Player 8 reads no ImportAssets in a movie of SWF 8: no
            // request, no wait, nothing placed.
            beats(1);
            EXPECT_TRUE(loader.requested.empty());
            EXPECT_THAT(lines, ElementsAre("loaded 2", "beep undefined", "font Times New Roman", "w is undefined"));
            continue;
        }
        ASSERT_EQ(loader.requested, Lines{"lib.swf"});
        // The frame with the import is not loaded: the timeline waits before it.
        beats(3);
        EXPECT_THAT(lines, ElementsAre("loaded 1"));
        EXPECT_EQ(root().currentFrame(), 0);
        EXPECT_EQ(root().framesLoaded(), 1);

        loader.answerAll();
        EXPECT_EQ(root().framesLoaded(), 2);
        beats(1);
        EXPECT_EQ(root().currentFrame(), 1);
        EXPECT_THAT(lines, IsSupersetOf(importedLines));
        EXPECT_EQ(lines.at(1), "library init _level0"); // before the frame's other actions
        EXPECT_THAT(lines, Not(Contains(HasSubstr("wrong"))));
        EXPECT_THAT(lines, Not(Contains("library frame ran")));
        // The imported button shows the library's square, not the importer's sprite 10.
        const auto* knob = dynamic_cast<const core::ButtonObject*>(root().objectAt(3));
        ASSERT_NE(knob, nullptr);
        ASSERT_EQ(knob->displayList().size(), 1u);
        EXPECT_EQ(knob->displayList().begin()->second->kind(), core::DisplayObject::Kind::Shape);
        EXPECT_EQ(loader.requested.size(), 1u);
    }
}

// A goto to the frame that waits for its library is held until the library
// has come; a later goto takes its place.
TEST_F(SharedLibraryTest, AGotoToAFrameWaitingForALibraryIsHeldUntilItComes)
{
    for (const bool gotoAgain : {false, true}) {
        SCOPED_TRACE(gotoAgain ? "a goto back to the first frame before it came" : "one goto");
        loader = {};
        lines.clear();
        loader.files["lib.swf"] = library(8);
        start(importer(8, swf::TagCode::ImportAssets2));
        running->controlTimeline([](MoviePlayer& player) { player.gotoFrame(1); });
        beats(2);
        EXPECT_EQ(root().currentFrame(), 0);
        EXPECT_EQ(root().heldGoto(), std::optional<std::int32_t>(1));
        if (gotoAgain)
            running->controlTimeline([](MoviePlayer& player) { player.gotoFrame(0); });
        loader.answerAll();
        beats(1);
        EXPECT_EQ(root().currentFrame(), gotoAgain ? 0 : 1);
        EXPECT_EQ(root().heldGoto(), std::nullopt);
        if (!gotoAgain)
            EXPECT_THAT(lines, IsSupersetOf(importedLines));
    }
}

TEST_F(SharedLibraryTest, ALibraryThatCannotBeHadLeavesItsCharactersEmptyAndTheMoviePlaysOn)
{
    struct Row {
        const char* name;
        std::optional<std::vector<std::uint8_t>> file;
        const char* reason;
    };
    const Row rows[] = {
        {"missing", std::nullopt, "shared library lib.swf not loaded (not found)"},
        {"not a movie", std::vector<std::uint8_t>{'G', 'I', 'F', '8', '9', 'a'}, "shared library lib.swf not loaded ("},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        loader = {};
        lines.clear();
        if (row.file)
            loader.files["lib.swf"] = *row.file;
        start(importer(8, swf::TagCode::ImportAssets2));
        ::testing::internal::CaptureStderr();
        loader.answerAll();
        const std::string reported = ::testing::internal::GetCapturedStderr();
        EXPECT_THAT(reported, HasSubstr(row.reason));
        EXPECT_EQ(std::count(reported.begin(), reported.end(), '\n'), 1);
        beats(1);
        EXPECT_THAT(lines, ElementsAre("loaded 1", "beep undefined", "font Times New Roman", "w is undefined"));
    }
}

TEST_F(SharedLibraryTest, WithoutALoaderTheLibraryFailsAtOnce)
{
    stage::StageSetup setup;
    setup.trace = [this](std::string_view line) { lines.emplace_back(line); };
    ::testing::internal::CaptureStderr();
    running.emplace(swf::parseMovie(importer(8, swf::TagCode::ImportAssets2)), std::move(setup));
    EXPECT_THAT(::testing::internal::GetCapturedStderr(), HasSubstr("shared library lib.swf not loaded"));
    beats(1);
    EXPECT_THAT(lines, ElementsAre("loaded 2", "beep undefined", "font Times New Roman", "w is undefined"));
}

// A field with embedded fonts finds a font its movie imports by the font's
// name, as it finds the movie's own; before the library is there it finds
// nothing to draw with.
TEST_F(SharedLibraryTest, AnImportedFontIsFoundByItsName)
{
    // createTextField("t", 20, 0, 0, 200, 40); t.embedFonts = true;
    // f = new TextFormat(); f.font = "SharedSans"; t.setNewTextFormat(f);
    // t.text = "AAAA"; trace(t.textWidth > 0);
    ActionAssembler script;
    script.push({40, 200, 0, 0, 20, "t", 6, "_root"}).op(ActionCode::GetVariable).push({"createTextField"})
        .op(ActionCode::CallMethod).op(ActionCode::Pop);
    script.push({"t"}).op(ActionCode::GetVariable).push({"embedFonts", true}).op(ActionCode::SetMember);
    script.push({"f", 0, "TextFormat"}).op(ActionCode::NewObject).op(ActionCode::SetVariable);
    script.push({"f"}).op(ActionCode::GetVariable).push({"font", "SharedSans"}).op(ActionCode::SetMember);
    script.push({"f"}).op(ActionCode::GetVariable).push({1, "t"}).op(ActionCode::GetVariable)
        .push({"setNewTextFormat"}).op(ActionCode::CallMethod).op(ActionCode::Pop);
    script.push({"t"}).op(ActionCode::GetVariable).push({"text", "AAAA"}).op(ActionCode::SetMember);
    script.push({"t"}).op(ActionCode::GetVariable).push({"textWidth"}).op(ActionCode::GetMember)
        .push({0}).op(ActionCode::Greater).op(ActionCode::Trace);
    for (const bool arrives : {true, false}) {
        SCOPED_TRACE(arrives ? "library there" : "library missing");
        loader = {};
        lines.clear();
        if (arrives)
            loader.files["lib.swf"] = library(8);
        swfwriter::MovieWriter main(8);
        main.tag(swf::TagCode::ImportAssets2, swfwriter::importAssetsBody({"lib.swf", {{2, "shared font"}}, 0}, 2));
        main.tag(swf::TagCode::DoAction, script.bytes());
        main.showFrame();
        ::testing::internal::CaptureStderr();
        start(main.finish(swf::Compression::None));
        loader.answerAll();
        ::testing::internal::GetCapturedStderr();
        EXPECT_THAT(lines, Contains(arrives ? "true" : "false"));
    }
}

// A library's init actions run by the rules of the library's own version:
// names are case-insensitive up to SWF 6 and case-sensitive from SWF 7.
TEST_F(SharedLibraryTest, LibraryInitActionsRunByTheLibrarysVersion)
{
    struct Row {
        int libraryVersion;
        int importerVersion;
        const char* traced;
    };
    for (const Row& row : {Row{6, 7, "1"}, Row{7, 6, "undefined"}}) {
        SCOPED_TRACE(std::to_string(row.libraryVersion) + " into " + std::to_string(row.importerVersion));
        loader = {};
        lines.clear();
        swfwriter::MovieWriter lib(static_cast<std::uint8_t>(row.libraryVersion));
        swfwriter::TagWriter empty;
        empty.showFrame();
        lib.tag(swf::TagCode::DefineSprite, swfwriter::defineSpriteBody(11, empty));
        lib.tag(swf::TagCode::ExportAssets, swfwriter::exportAssetsBody({{11, "walker"}}));
        ActionAssembler init;
        init.setVariable("Foo", 1).push({"foo"}).op(ActionCode::GetVariable).op(ActionCode::Trace);
        lib.tag(swf::TagCode::DoInitAction, swfwriter::doInitActionBody({11, init.bytes()}));
        lib.showFrame();
        loader.files["lib.swf"] = lib.finish(swf::Compression::None);
        swfwriter::MovieWriter main(static_cast<std::uint8_t>(row.importerVersion));
        main.tag(swf::TagCode::ImportAssets, swfwriter::importAssetsBody({"lib.swf", {{1, "walker"}}, 0}, 1));
        main.showFrame();
        start(main.finish(swf::Compression::None));
        loader.answerAll();
        EXPECT_THAT(lines, ElementsAre(row.traced));
    }
}

// a.swf's walker shows a square that a.swf imports from b.swf, and b.swf
// imports the walker back from a.swf: each is loaded once, and the chain
// from the main movie through a.swf to b.swf's square is followed.
TEST_F(SharedLibraryTest, LibrariesImportingOneAnotherAreLoadedOnce)
{
    swfwriter::MovieWriter a(8);
    a.tag(swf::TagCode::ImportAssets2, swfwriter::importAssetsBody({"b.swf", {{20, "square"}}, 0}, 2));
    swfwriter::TagWriter walker;
    place(walker, 20, 1, "", 8);
    walker.showFrame();
    a.tag(swf::TagCode::DefineSprite, swfwriter::defineSpriteBody(11, walker));
    a.tag(swf::TagCode::ExportAssets, swfwriter::exportAssetsBody({{11, "walker"}}));
    a.showFrame();
    swfwriter::MovieWriter b(8);
    b.tag(swf::TagCode::ImportAssets2, swfwriter::importAssetsBody({"a.swf", {{40, "walker"}}, 0}, 2));
    b.tag(swf::TagCode::DefineShape, swfwriter::defineShapeBody(square(30)));
    b.tag(swf::TagCode::ExportAssets, swfwriter::exportAssetsBody({{30, "square"}}));
    b.showFrame();
    loader.files["a.swf"] = a.finish(swf::Compression::None);
    loader.files["b.swf"] = b.finish(swf::Compression::None);

    swfwriter::MovieWriter main(8);
    main.tag(swf::TagCode::ImportAssets2, swfwriter::importAssetsBody({"a.swf", {{1, "walker"}}, 0}, 2));
    place(main, 1, 1, "w", 8);
    main.showFrame();
    start(main.finish(swf::Compression::None));
    loader.answerAll();
    beats(2);
    EXPECT_EQ(loader.requested, (Lines{"a.swf", "b.swf"}));
    core::MovieClip* w = root().childClip("w");
    ASSERT_NE(w, nullptr);
    ASSERT_NE(w->objectAt(1), nullptr);
    EXPECT_EQ(w->objectAt(1)->kind(), core::DisplayObject::Kind::Shape);
}

// A library that imports from "deeper/lib.swf" names a new library at each
// step; the running movie stops after a bounded number of them, and plays.
TEST_F(SharedLibraryTest, ALibraryChainWithoutEndIsCutShort)
{
    swfwriter::MovieWriter deeper(8);
    deeper.tag(swf::TagCode::ImportAssets2, swfwriter::importAssetsBody({"deeper/lib.swf", {{1, "walker"}}, 0}, 2));
    deeper.showFrame();
    loader.anywhere.emplace("lib.swf", deeper.finish(swf::Compression::None));
    swfwriter::MovieWriter main(8);
    main.tag(swf::TagCode::ImportAssets2, swfwriter::importAssetsBody({"deeper/lib.swf", {{1, "walker"}}, 0}, 2));
    main.tag(swf::TagCode::DoAction, traceOf({"plays"}));
    main.showFrame();
    ::testing::internal::CaptureStderr();
    start(main.finish(swf::Compression::None));
    loader.answerAll();
    EXPECT_THAT(::testing::internal::GetCapturedStderr(), HasSubstr("more than 256 libraries"));
    EXPECT_EQ(loader.requested.size(), 256u);
    EXPECT_THAT(lines, ElementsAre("plays"));
}

// A movie loaded into a clip or a level asks for its libraries beside
// itself, and shows its first frame, which imports, once they are there;
// the library's init actions run on that movie's timeline.
TEST_F(SharedLibraryTest, ALoadedMovieImportsRelativeToItsOwnUrl)
{
    swfwriter::MovieWriter child(8);
    child.tag(swf::TagCode::ImportAssets2, swfwriter::importAssetsBody({"lib.swf", {{1, "walker"}}, 0}, 2));
    place(child, 1, 1, "w", 8);
    child.showFrame();

    ActionAssembler intoClip;
    intoClip.push({5, "holder", 2, "_root"}).op(ActionCode::GetVariable).push({"createEmptyMovieClip"})
        .op(ActionCode::CallMethod).op(ActionCode::Pop);
    intoClip.push({"loader", 0, "MovieClipLoader"}).op(ActionCode::NewObject).op(ActionCode::SetVariable);
    intoClip.push({"holder"}).op(ActionCode::GetVariable).push({"sub/child.swf", 2, "loader"})
        .op(ActionCode::GetVariable).push({"loadClip"}).op(ActionCode::CallMethod).op(ActionCode::Pop);
    ActionAssembler intoLevel;
    intoLevel.getUrl("sub/child.swf", "_level1");
    const std::pair<const ActionAssembler*, const char*> rows[] = {
        {&intoClip, "library init _level0.holder"},
        {&intoLevel, "library init _level1"},
    };
    for (const auto& [script, initLine] : rows) {
        SCOPED_TRACE(initLine);
        loader = {};
        lines.clear();
        loader.files["sub/child.swf"] = child.finish(swf::Compression::None);
        loader.files["sub/lib.swf"] = library(8);
        swfwriter::MovieWriter main(8);
        ActionAssembler stopping = *script;
        stopping.op(ActionCode::Stop);
        main.tag(swf::TagCode::DoAction, stopping.bytes());
        main.showFrame();
        start(main.finish(swf::Compression::None));
        loader.answerAll();
        EXPECT_EQ(loader.requested, (Lines{"sub/child.swf", "sub/lib.swf"}));
        EXPECT_THAT(lines, IsSupersetOf({initLine, "walker w"}));
    }
}

TEST(SharedLibraryUrls, RelativeUrlsGoAgainstTheImportingMoviesFolder)
{
    struct Row {
        const char* base;
        const char* url;
        const char* expected;
    };
    const Row rows[] = {
        {"", "lib.swf", "lib.swf"},
        {"child.swf", "lib.swf", "lib.swf"},
        {"sub/child.swf", "lib.swf", "sub/lib.swf"},
        {"sub/child.swf?dir=a/b#x", "lib.swf", "sub/lib.swf"},
        {"sub/child.swf", "../lib.swf", "sub/../lib.swf"},
        {"http://host/a/child.swf", "lib.swf", "http://host/a/lib.swf"},
        {"sub/child.swf", "http://other/lib.swf", "http://other/lib.swf"},
        {"sub/child.swf", "/lib.swf", "/lib.swf"},
        {"sub/child.swf", "lib.swf?v=http://x", "sub/lib.swf?v=http://x"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.base) + " + " + row.url);
        EXPECT_EQ(core::urlRelativeTo(row.base, row.url), row.expected);
    }
}

TEST_F(SharedLibraryTest, OnLoadInitWaitsUntilTheFirstFrameThatWaitedForALibraryHasRun)
{
    // The child's first frame imports from lib.swf and traces; MovieClipLoader
    // announces the child's arrival at once, and onLoadInit once that frame
    // has run, whenever the library comes.
    swfwriter::MovieWriter child(8);
    child.tag(swf::TagCode::ImportAssets2, swfwriter::importAssetsBody({"lib.swf", {{1, "walker"}}, 0}, 2));
    child.tag(swf::TagCode::DoAction, traceOf({"child first frame"}));
    child.showFrame();
    const auto announcing = [](const char* event) {
        ActionAssembler handler;
        handler.push({event}).push({"mc"}).op(ActionCode::GetVariable).op(ActionCode::Add2).op(ActionCode::Trace);
        return handler;
    };
    ActionAssembler script;
    script.push({5, "holder", 2, "_root"}).op(ActionCode::GetVariable).push({"createEmptyMovieClip"})
        .op(ActionCode::CallMethod).op(ActionCode::Pop);
    script.push({"loader", 0, "MovieClipLoader"}).op(ActionCode::NewObject).op(ActionCode::SetVariable);
    for (const char* event : {"onLoadComplete", "onLoadInit"}) {
        script.push({"loader"}).op(ActionCode::GetVariable).push({event});
        script.defineFunction("", {"mc"}, announcing(event)).op(ActionCode::SetMember);
    }
    script.push({"holder", "child.swf", 2, "loader"}).op(ActionCode::GetVariable).push({"loadClip"})
        .op(ActionCode::CallMethod).op(ActionCode::Pop).op(ActionCode::Stop);
    swfwriter::MovieWriter main(8);
    main.tag(swf::TagCode::DoAction, script.bytes());
    main.showFrame();
    loader.files["child.swf"] = child.finish(swf::Compression::None);
    loader.files["lib.swf"] = library(8);
    start(main.finish(swf::Compression::None));
    // Only the child comes; the library it asks for waits.
    ASSERT_EQ(loader.waiting.size(), 1u);
    auto childLoad = std::move(loader.waiting.front());
    loader.waiting.clear();
    core::ResourceResponse response;
    response.outcome = core::ResourceResponse::Outcome::Loaded;
    response.bytes = loader.files["child.swf"];
    childLoad.second(std::move(response));
    beats(3);
    EXPECT_EQ(lines, (Lines{"onLoadComplete_level0.holder"}));
    loader.answerAll();
    beats(2);
    EXPECT_THAT(lines, IsSupersetOf({"child first frame", "onLoadInit_level0.holder"}));
    EXPECT_EQ(lines.back(), "onLoadInit_level0.holder");
}

} // namespace
} // namespace vdn::avm1::test
