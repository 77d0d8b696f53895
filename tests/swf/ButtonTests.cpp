#include "engine/swf/Movie.h"
#include "tests/swf/FormatErrorMatch.h"
#include "tests/swf/TestMovies.h"
#include "tests/swfwriter/ButtonWriter.h"

#include <gtest/gtest.h>

namespace vdn::swf::test {
namespace {

TagCode buttonCode(const Button& button)
{
    return button.version == 1 ? TagCode::DefineButton : TagCode::DefineButton2;
}

const Button& readButton(const MovieDefinition& movie, std::uint16_t id)
{
    const Character* character = movie.character(id);
    EXPECT_NE(character, nullptr);
    return std::get<Button>(*character);
}

ColorTransform tint()
{
    ColorTransform transform;
    transform.redMultiply = 128;
    transform.greenAdd = -20;
    return transform;
}

std::vector<std::pair<const char*, Button>> buttonRows()
{
    std::vector<std::pair<const char*, Button>> rows;
    const ButtonRecord up{ButtonState::Up | ButtonState::HitTest, 1, 1, Matrix{1, 1, 0, 0, {20}, {-20}}};
    const ButtonRecord overDown{ButtonState::Over | ButtonState::Down, 2, 2, Matrix{2, 0.5, 0.25, 0, {0}, {0}}};
    {
        Button button{3, 1};
        button.records = {up, overDown};
        button.actions = {{ButtonCondition::OverDownToOverUp, std::nullopt, {0x07, 0x00}}};
        rows.emplace_back("DefineButton with actions, run on release", button);
        button.actions.clear();
        rows.emplace_back("DefineButton without actions", button);
    }
    {
        Button button{4, 2, true};
        ButtonRecord styled = overDown;
        styled.colorTransform = tint();
        styled.colorTransform.alphaMultiply = 64;
        styled.filters = {BlurFilter{2, 2, 1}, GlowFilter{{255, 0, 0, 255}, 4, 4, 1, false, true, true, 1}};
        styled.blendMode = BlendMode::Screen;
        button.records = {up, styled};
        button.actions = {
            {ButtonCondition::IdleToOverUp | ButtonCondition::OverDownToIdle, std::nullopt, {0x06, 0x00}},
            {ButtonCondition::OverUpToOverDown, std::nullopt, {}},
            {0, 13, {0x07, 0x00}}, // Enter pressed
        };
        rows.emplace_back("DefineButton2 with filters, blend mode, menu tracking, three condition actions", button);
        button.actions.clear();
        rows.emplace_back("DefineButton2 without actions (offset 0)", button);
        button.records.clear();
        rows.emplace_back("DefineButton2 without characters", button);
    }
    return rows;
}

TEST(Button, BothVersionsReadBackAsWritten)
{
    for (const auto& [name, button] : buttonRows()) {
        SCOPED_TRACE(name);
        const auto movie = parseTags(8, [&](swfwriter::MovieWriter& writer) {
            writer.tag(buttonCode(button), swfwriter::defineButtonBody(button));
            writer.showFrame();
        });
        EXPECT_EQ(readButton(*movie, button.id), button);
        EXPECT_TRUE(movie->frames.at(0).tags.empty());
    }
}

TEST(Button, CxformAndSoundsApplyToTheButtonDefinedBefore)
{
    const Button button = buttonRows().front().second;
    const SoundInfo loud{.loopCount = 2};
    const std::array<std::optional<ButtonSound>, 4> sounds{ButtonSound{20, {}}, std::nullopt, std::nullopt,
                                                            ButtonSound{21, loud}};
    const auto movie = parseTags(8, [&](swfwriter::MovieWriter& writer) {
        // Before its button: nothing to apply to.
        writer.tag(TagCode::DefineButtonCxform, swfwriter::defineButtonCxformBody(button.id, ColorTransform{}));
        writer.tag(buttonCode(button), swfwriter::defineButtonBody(button));
        writer.tag(TagCode::DefineButtonCxform, swfwriter::defineButtonCxformBody(button.id, tint()));
        writer.tag(TagCode::DefineButtonSound, swfwriter::defineButtonSoundBody(button.id, sounds));
        // Not a button: left alone.
        writer.tag(TagCode::DefineButtonSound, swfwriter::defineButtonSoundBody(99, sounds));
        writer.showFrame();
    });
    const Button& read = readButton(*movie, button.id);
    EXPECT_EQ(read.colorTransform, tint());
    EXPECT_EQ(read.sounds, sounds);
    EXPECT_EQ(read.records, button.records);
    EXPECT_EQ(movie->character(99), nullptr);
}

TEST(Button, MalformedButtonsFailAtTheFaultyField)
{
    const std::size_t at = firstLongTagBodyOffset;
    const Button withActions = buttonRows()[2].second;
    const auto body2 = swfwriter::defineButtonBody(withActions);
    auto offsetTooSmall = body2;
    offsetTooSmall.at(3) = 1;
    offsetTooSmall.at(4) = 0;
    auto offsetPastTheEnd = body2;
    offsetPastTheEnd.at(3) = 0xFF;
    offsetPastTheEnd.at(4) = 0x7F;
    const std::size_t firstAction = 3 + (body2.at(3) | (body2.at(4) << 8));
    auto actionTooSmall = body2;
    actionTooSmall.at(firstAction) = 3;
    auto actionPastTheEnd = body2;
    actionPastTheEnd.at(firstAction) = 200;
    const std::vector<MalformedTag> rows = {
        {"DefineButton without CharacterEndFlag", TagCode::DefineButton, {3, 0}, {ErrorKind::Truncated, at + 2, "DefineButton"}},
        {"record cut in its matrix", TagCode::DefineButton, {3, 0, 0x01, 1, 0, 1, 0}, {ErrorKind::Truncated, at + 7, "DefineButton"}},
        {"action offset inside its own field", TagCode::DefineButton2, offsetTooSmall, {ErrorKind::Invalid, at + 3, "DefineButton2"}},
        {"action offset past the tag", TagCode::DefineButton2, offsetPastTheEnd, {ErrorKind::Truncated, at + 5, "DefineButton2"}},
        {"condition action shorter than its header", TagCode::DefineButton2, actionTooSmall,
         {ErrorKind::Invalid, at + firstAction, "DefineButton2"}},
        {"condition action longer than the tag", TagCode::DefineButton2, actionPastTheEnd,
         {ErrorKind::Truncated, at + firstAction + 2, "DefineButton2"}},
    };
    expectEachToFail(rows);
}

} // namespace
} // namespace vdn::swf::test
