#include "engine/swf/Movie.h"
#include "tests/swf/FormatErrorMatch.h"
#include "tests/swf/TestMovies.h"
#include "tests/swfwriter/ControlTagWriter.h"
#include "tests/swfwriter/ShapeWriter.h"

#include <gtest/gtest.h>

namespace vdn::swf::test {
namespace {

using swfwriter::MovieWriter;
using swfwriter::TagWriter;

PlaceObject placeAt(std::uint16_t depth, std::uint16_t id)
{
    PlaceObject place;
    place.version = 2;
    place.depth = depth;
    place.characterId = id;
    return place;
}

Shape smallShape(std::uint16_t id, std::uint8_t red)
{
    Shape shape{id, 1, {{0}, {20}, {0}, {20}}};
    shape.styles.fills = {SolidFill{{red, 0, 0, 255}}};
    shape.records = swfwriter::polygon({{{0}, {0}}, {{20}, {0}}, {{20}, {20}}}, 1, 0);
    return shape;
}

void writePlace(TagWriter& writer, const PlaceObject& place)
{
    writer.tag(TagCode::PlaceObject2, swfwriter::placeObjectBody(place, 8));
}

TEST(Timeline, ControlTagsKeepTheirOrderWithinEachFrame)
{
    const std::vector<std::uint8_t> actions{0x07, 0x00};
    const auto movie = parseTags(8, [&](MovieWriter& w) {
        w.tag(TagCode::DoInitAction, swfwriter::doInitActionBody({9, actions}));
        writePlace(w, placeAt(1, 9));
        w.tag(TagCode::DoAction, actions);
        w.showFrame();
        w.tag(TagCode::RemoveObject, swfwriter::removeObjectBody({9, 1}));
        w.tag(TagCode::RemoveObject2, swfwriter::removeObjectBody({std::nullopt, 2}));
        w.showFrame();
    });
    ASSERT_EQ(movie->frames.size(), 2u);
    EXPECT_EQ(movie->frames[0].tags,
              (std::vector<ControlTag>{DoInitAction{9, actions}, placeAt(1, 9), DoAction{actions}}));
    EXPECT_EQ(movie->frames[1].tags,
              (std::vector<ControlTag>{RemoveObject{9, 1}, RemoveObject{std::nullopt, 2}}));
}

TEST(Timeline, SpritesHaveTheirOwnFramesAndNoDefinitions)
{
    TagWriter sprite;
    sprite.frameLabel("spin");
    writePlace(sprite, placeAt(1, 1));
    sprite.showFrame();
    // Definitions and main-timeline-only tags inside a sprite are ignored.
    sprite.tag(TagCode::DefineShape, swfwriter::defineShapeBody(smallShape(50, 1)));
    sprite.tag(TagCode::SetBackgroundColor, std::vector<std::uint8_t>{1, 2, 3});
    sprite.tag(TagCode::DoAction, std::vector<std::uint8_t>{0x06, 0x00});
    sprite.tag(TagCode::StartSound, std::vector<std::uint8_t>{4, 0, 0});
    sprite.showFrame();
    sprite.showFrame();

    const auto movie = parseTags(8, [&](MovieWriter& w) {
        w.tag(TagCode::DefineShape, swfwriter::defineShapeBody(smallShape(1, 255)));
        w.tag(TagCode::DefineSprite, swfwriter::defineSpriteBody(2, sprite));
        writePlace(w, placeAt(1, 2));
        w.showFrame();
    });
    EXPECT_EQ(movie->character(50), nullptr);
    EXPECT_FALSE(movie->backgroundColor.has_value());
    const auto& read = std::get<Sprite>(*movie->character(2));
    EXPECT_EQ(read.frameCount, 3);
    ASSERT_EQ(read.frames.size(), 3u);
    EXPECT_EQ(read.frames[0].labels, (std::vector<FrameLabel>{{"spin", false}}));
    EXPECT_EQ(read.frames[0].tags, (std::vector<ControlTag>{placeAt(1, 1)}));
    EXPECT_EQ(read.frames[1].tags,
              (std::vector<ControlTag>{DoAction{{0x06, 0x00}},
                                       StartSound{4, std::nullopt, {}}}));
    EXPECT_TRUE(read.frames[2].tags.empty());
}

TEST(Timeline, SpriteCutInsideItsTagFailsThere)
{
    TagWriter sprite;
    sprite.showFrame();
    sprite.raw(std::vector<std::uint8_t>{0x3F}); // half a tag header
    const auto body = swfwriter::defineSpriteBody(2, sprite, std::nullopt, swfwriter::EndTag::Omit);
    // id (2), frame count (2), ShowFrame (2): the cut header.
    expectFormatError([&] { parseMovieStrictly(oneTagMovie(8, TagCode::DefineSprite, body)); },
                      {ErrorKind::Truncated, firstLongTagBodyOffset + 6, "DefineSprite"});
}

TEST(Timeline, FirstDefinitionOfAnIdWins)
{
    const auto movie = parseTags(8, [&](MovieWriter& w) {
        w.tag(TagCode::DefineShape, swfwriter::defineShapeBody(smallShape(1, 10)));
        w.showFrame();
        w.tag(TagCode::DefineShape, swfwriter::defineShapeBody(smallShape(1, 20)));
        w.showFrame();
    });
    EXPECT_EQ(std::get<Shape>(*movie->character(1)), smallShape(1, 10));
}

TEST(Timeline, MovieWideTags)
{
    const FileAttributes attributes{false, true, true, false, true};
    const std::vector<ExportedAsset> exports{{2, "Ball"}, {3, "Bat"}};
    const SceneAndFrameLabelData scenes{{{0, "Scene 1"}, {200, "Scene 2"}}, {{0, "intro"}, {150, "loop"}}};
    const Rect grid{{100}, {900}, {-100}, {300}};
    const auto movie = parseTags(9, [&](MovieWriter& w) {
        w.tag(TagCode::FileAttributes, swfwriter::fileAttributesBody(attributes));
        w.tag(TagCode::ScriptLimits, std::vector<std::uint8_t>{0x00, 0x01, 0x3C, 0x00});
        w.tag(TagCode::DefineSceneAndFrameLabelData, swfwriter::sceneAndFrameLabelDataBody(scenes));
        w.tag(TagCode::ExportAssets, swfwriter::exportAssetsBody(exports));
        w.tag(TagCode::DefineScalingGrid, swfwriter::scalingGridBody(2, grid));
        w.tag(TagCode::Metadata, std::vector<std::uint8_t>{'<', 'x', '/', '>', 0});
        w.tag(TagCode::EnableDebugger2, std::vector<std::uint8_t>{0, 0, 0});
        w.showFrame();
    });
    EXPECT_EQ(movie->fileAttributes, attributes);
    EXPECT_EQ(movie->scriptLimits, (ScriptLimits{256, 60}));
    EXPECT_EQ(movie->scenes, scenes);
    EXPECT_EQ(movie->exports, exports);
    EXPECT_EQ(movie->scalingGrids.at(2), grid);
    EXPECT_TRUE(movie->frames.at(0).tags.empty());
}

} // namespace
} // namespace vdn::swf::test
