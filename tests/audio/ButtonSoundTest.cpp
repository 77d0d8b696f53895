#include "engine/audio/Mixer.h"
#include "engine/core/SoundControl.h"
#include "tests/audio/SoundFixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vdn::audio {
namespace {

namespace state = swf::ButtonState;

// Sounds 1 to 4, each a steady level of 100 times its id, so the level
// heard tells which one plays.
swf::MovieDefinition movieWithSounds()
{
    swf::MovieDefinition movie;
    for (std::uint16_t id = 1; id <= 4; ++id)
        movie.characters.emplace(id, test::steadySound(3, 100, static_cast<std::int16_t>(100 * id), id));
    return movie;
}

TEST(ButtonSounds, EachTransitionPlaysItsOwnSound)
{
    const swf::MovieDefinition movie = movieWithSounds();
    swf::Button button;
    // DefineButtonSound's order: over to up, up to over, over to down, down to over.
    for (std::uint16_t i = 0; i < 4; ++i)
        button.sounds[i] = swf::ButtonSound{static_cast<std::uint16_t>(i + 1), {}};
    struct Row {
        std::string name;
        std::uint8_t from, to;
        std::int16_t heard;
    };
    const std::vector<Row> rows{
        {"roll out", state::Over, state::Up, 100},
        {"roll over", state::Up, state::Over, 200},
        {"press", state::Over, state::Down, 300},
        {"release", state::Down, state::Over, 400},
        {"release outside", state::Down, state::Up, 100},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Mixer mixer;
        core::SoundControl sounds(movie);
        sounds.setSink(&mixer);
        sounds.buttonStateChanged(nullptr, button, row.from, row.to);
        std::vector<std::int16_t> out(2);
        mixer.mix(out);
        EXPECT_EQ(out[0], row.heard);
    }
}

TEST(ButtonSounds, ATransitionWithoutASoundOrWithAnUnknownIdIsSilent)
{
    const swf::MovieDefinition movie = movieWithSounds();
    swf::Button button;
    button.sounds[1] = swf::ButtonSound{99, {}};
    Mixer mixer;
    core::SoundControl sounds(movie);
    sounds.setSink(&mixer);
    sounds.buttonStateChanged(nullptr, button, state::Over, state::Up);
    sounds.buttonStateChanged(nullptr, button, state::Up, state::Over);
    EXPECT_EQ(mixer.voiceCount(), 0u);
}

} // namespace
} // namespace vdn::audio
