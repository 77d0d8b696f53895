#include "engine/swf/Movie.h"
#include "tests/swf/FormatErrorMatch.h"
#include "tests/swf/TestMovies.h"
#include "tests/swfwriter/ControlTagWriter.h"

#include <gtest/gtest.h>

namespace vdn::swf::test {
namespace {

struct PlaceRow {
    const char* name;
    int swfVersion;
    PlaceObject place;
};

std::vector<PlaceRow> placeRows()
{
    std::vector<PlaceRow> rows;
    ColorTransform tint;
    tint.redMultiply = 128;
    tint.blueAdd = -40;
    {
        PlaceObject place;
        place.characterId = 3;
        place.depth = 1;
        place.matrix = Matrix{1, 1, 0, 0, {200}, {-200}};
        rows.push_back({"PlaceObject without colour transform", 1, place});
        place.colorTransform = tint;
        rows.push_back({"PlaceObject with colour transform", 1, place});
    }
    {
        PlaceObject place;
        place.version = 2;
        place.depth = 7;
        place.characterId = 1;
        place.matrix = Matrix{0.5, 2, 0.25, -0.25, {1}, {2}};
        ColorTransform withAlpha = tint;
        withAlpha.alphaMultiply = 64;
        place.colorTransform = withAlpha;
        place.ratio = 65535;
        place.name = "mask_mc";
        place.clipDepth = 9;
        rows.push_back({"PlaceObject2 placing with every field", 6, place});
    }
    {
        PlaceObject place;
        place.version = 2;
        place.depth = 7;
        place.isMove = true;
        place.ratio = 1;
        rows.push_back({"PlaceObject2 modifying", 6, place});
        place.characterId = 2;
        rows.push_back({"PlaceObject2 replacing", 6, place});
    }
    {
        PlaceObject place;
        place.version = 2;
        place.depth = 1;
        place.characterId = 4;
        ClipActions actions;
        actions.allEvents = ClipEvent::Load | ClipEvent::EnterFrame | ClipEvent::Release;
        actions.records = {{ClipEvent::Load, std::nullopt, {0x07, 0x00}},
                           {ClipEvent::EnterFrame | ClipEvent::Release, std::nullopt, {0x06, 0x00}}};
        place.clipActions = std::make_shared<const ClipActions>(actions);
        rows.push_back({"PlaceObject2 with clip actions, SWF 5 (16-bit events)", 5, place});
        actions.allEvents |= ClipEvent::KeyPress | ClipEvent::Construct;
        actions.records.push_back({ClipEvent::KeyPress, 0x0D, {0x81, 0x01, 0x00, 0x02, 0x00}});
        actions.records.push_back({ClipEvent::Construct, std::nullopt, {}});
        place.clipActions = std::make_shared<const ClipActions>(actions);
        rows.push_back({"PlaceObject2 with clip actions, SWF 6 (32-bit events, key code)", 6, place});
    }
    {
        PlaceObject place;
        place.version = 3;
        place.depth = 2;
        place.characterId = 5;
        PlaceObjectExtras extras;
        extras.className = "Ball";
        place.blendMode = BlendMode::HardLight;
        place.cacheAsBitmap = true;
        place.visible = false;
        extras.backgroundColor = Rgba{1, 2, 3, 4};
        ConvolutionFilter convolution{3, 1, 2.5f, -1, {1, 2, 3}, {9, 9, 9, 9}, true, false};
        ColorMatrixFilter colorMatrix;
        for (int i = 0; i < 20; ++i)
            colorMatrix.matrix[i] = i * 0.5f;
        extras.filters = std::vector<Filter>{
            DropShadowFilter{{0, 0, 0, 128}, 4, 4, 0.785369873046875, 5, 1, false, true, false, 1},
            BlurFilter{2.5, 8, 3},
            GlowFilter{{255, 0, 0, 255}, 6, 6, 2, true, false, true, 2},
            BevelFilter{{0, 0, 0, 255}, {255, 255, 255, 255}, 4, 4, 0.5, 4, 1.5, true, false, true, true, 1},
            GradientFilter{GradientFilter::Kind::Glow, {{{255, 0, 0, 0}, 0}, {{255, 0, 0, 255}, 255}}, 8, 8, 1, 2, 1,
                           false, true, false, true, 3},
            convolution,
            colorMatrix,
            GradientFilter{GradientFilter::Kind::Bevel, {{{0, 0, 0, 255}, 10}}, 1, 1, 0, 0, 0.5, true, false, false,
                           false, 1},
        };
        place.extras = std::make_shared<const PlaceObjectExtras>(extras);
        rows.push_back({"PlaceObject3 with all filters, blend mode, bitmap cache, class name", 10, place});
    }
    return rows;
}

TEST(PlaceObject, EveryVersionReadsBackAsWritten)
{
    for (const PlaceRow& row : placeRows()) {
        SCOPED_TRACE(row.name);
        const auto movie = parseTags(row.swfVersion, [&](swfwriter::MovieWriter& writer) {
            writer.tag(swfwriter::placeObjectCode(row.place.version),
                       swfwriter::placeObjectBody(row.place, row.swfVersion));
            writer.showFrame();
        });
        ASSERT_EQ(movie->frames.size(), 1u);
        ASSERT_EQ(movie->frames[0].tags.size(), 1u);
        const auto& read = std::get<PlaceObject>(movie->frames[0].tags[0]);
        EXPECT_EQ(read.extras == nullptr, row.place.extras == nullptr);
        if (read.extras && row.place.extras)
            EXPECT_EQ(read.extras->filters, row.place.extras->filters);
        EXPECT_EQ(read.clipActions == nullptr, row.place.clipActions == nullptr);
        if (read.clipActions && row.place.clipActions)
            EXPECT_EQ(*read.clipActions, *row.place.clipActions);
        EXPECT_EQ(read, row.place);
    }
}

TEST(PlaceObject, UnknownBlendModeReadsAsNormal)
{
    PlaceObject place;
    place.version = 3;
    place.depth = 1;
    place.blendMode = static_cast<BlendMode>(200);
    const auto movie = parseTags(10, [&](swfwriter::MovieWriter& writer) {
        writer.tag(TagCode::PlaceObject3, swfwriter::placeObjectBody(place, 10));
        writer.showFrame();
    });
    EXPECT_EQ(std::get<PlaceObject>(movie->frames[0].tags[0]).blendMode, BlendMode::Normal);
}

TEST(PlaceObject, ClipActionsWhoseEndFlagIsCutShortKeepTheirRecords)
{
    PlaceObject place;
    place.version = 2;
    place.depth = 1;
    place.characterId = 2;
    place.clipActions = std::make_shared<const ClipActions>(ClipActions{
        ClipEvent::Load | ClipEvent::EnterFrame,
        {{ClipEvent::Load, std::nullopt, {0x07, 0x00}}, {ClipEvent::EnterFrame, std::nullopt, {0x06, 0x00}}}});
    for (const int version : {5, 6, 8}) {
        const std::size_t flagBytes = version >= 6 ? 4 : 2;
        for (std::size_t cut = 1; cut <= flagBytes; ++cut) {
            SCOPED_TRACE("SWF " + std::to_string(version) + ", " + std::to_string(cut) + " bytes of the end flag cut");
            auto body = swfwriter::placeObjectBody(place, version);
            body.resize(body.size() - cut);
            const auto movie = parseTags(version, [&](swfwriter::MovieWriter& writer) {
                writer.tag(TagCode::PlaceObject2, body);
                writer.showFrame();
            });
            ASSERT_EQ(movie->frames.size(), 1u);
            ASSERT_EQ(movie->frames[0].tags.size(), 1u);
            const auto& read = std::get<PlaceObject>(movie->frames[0].tags[0]);
            ASSERT_TRUE(read.clipActions);
            EXPECT_EQ(*read.clipActions, *place.clipActions);
        }
    }
}

TEST(PlaceObject, MalformedRecordsFailAtTheFaultyField)
{
    struct Row {
        const char* name;
        std::vector<std::uint8_t> body;
        ExpectedError expected;
    };
    std::vector<Row> rows;
    {
        PlaceObject place;
        place.version = 3;
        place.depth = 1;
        place.extras = std::make_shared<const PlaceObjectExtras>(
            PlaceObjectExtras{.filters = std::vector<Filter>{BlurFilter{}}});
        auto body = swfwriter::placeObjectBody(place, 10);
        body.at(5) = 9; // flags (2), depth (2), count (1): the filter type
        rows.push_back({"unknown filter type", body, {ErrorKind::Invalid, firstLongTagBodyOffset + 5, "PlaceObject3"}});
    }
    {
        PlaceObject place;
        place.version = 2;
        place.depth = 1;
        place.clipActions = std::make_shared<const ClipActions>(
            ClipActions{ClipEvent::Load, {{ClipEvent::Load, std::nullopt, {0, 0, 0}}}});
        auto body = swfwriter::placeObjectBody(place, 6);
        body.at(3 + 2 + 4 + 4) = 200; // flags, depth, reserved, all events, record events: its size
        rows.push_back({"clip action longer than the tag", body,
                        {ErrorKind::Truncated, firstLongTagBodyOffset + 17, "PlaceObject2"}});
    }
    {
        PlaceObject place;
        place.version = 3;
        place.depth = 1;
        place.extras = std::make_shared<const PlaceObjectExtras>(
            PlaceObjectExtras{.filters = std::vector<Filter>{BlurFilter{}}});
        auto body = swfwriter::placeObjectBody(place, 10);
        body.at(4) = 200; // filter count
        rows.push_back({"more filters than bytes", body, {ErrorKind::Truncated, firstLongTagBodyOffset + 5, "PlaceObject3"}});
    }
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const TagCode code = std::string(row.expected.tagName) == "PlaceObject3" ? TagCode::PlaceObject3
                                                                                  : TagCode::PlaceObject2;
        expectFormatError([&] { parseMovieStrictly(oneTagMovie(10, code, row.body)); }, row.expected);
    }
}

} // namespace
} // namespace vdn::swf::test
