// A running movie's sounds reaching the mixer: the timeline's StartSound,
// the Sound class, the volume of clips and of the whole movie, and the end
// of a sound told to the script.
#include "engine/audio/Mixer.h"
#include "engine/core/MoviePlayer.h"
#include "engine/stage/Stage.h"
#include "engine/swf/Movie.h"
#include "tests/audio/SoundFixtures.h"
#include "tests/avm1/ActionAssembler.h"
#include "tests/swfwriter/ControlTagWriter.h"
#include "tests/swfwriter/MovieWriter.h"
#include "tests/swfwriter/SoundWriter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace vdn::audio {
namespace {

using avm1::ActionCode;
using avm1::test::ActionAssembler;

constexpr std::uint16_t soundId = 5;
constexpr std::uint16_t spriteId = 1;

using test::callMethod;
using test::newSound;

// A movie: sound 5 (200 ms at 44.1 kHz, level 1000) exported as "beep"; sprite 1 placed as "clip", which
// may start the sound on its first frame; `script` on the main timeline's
// first frame, after the clip is placed, and `later` on the second; three
// frames.
std::shared_ptr<const swf::MovieDefinition> movieWith(const ActionAssembler& script, bool clipStartsSound,
                                                      const ActionAssembler& later)
{
    swfwriter::MovieWriter movie(8);
    movie.tag(swf::TagCode::DefineSound, swfwriter::defineSoundBody(test::steadySound(3, 8820, 1000, soundId)));
    movie.tag(swf::TagCode::ExportAssets, swfwriter::exportAssetsBody({{soundId, "beep"}}));
    swfwriter::TagWriter sprite;
    if (clipStartsSound) {
        swf::StartSound start;
        start.soundId = soundId;
        sprite.tag(swf::TagCode::StartSound, swfwriter::startSoundBody(start));
    }
    ActionAssembler stop;
    stop.op(ActionCode::Stop);
    sprite.tag(swf::TagCode::DoAction, stop.bytes());
    sprite.showFrame();
    movie.tag(swf::TagCode::DefineSprite, swfwriter::defineSpriteBody(spriteId, sprite));
    swf::PlaceObject place;
    place.version = 2;
    place.depth = 1;
    place.characterId = spriteId;
    place.name = "clip";
    movie.tag(swfwriter::placeObjectCode(2), swfwriter::placeObjectBody(place, 8));
    movie.tag(swf::TagCode::DoAction, script.bytes());
    movie.showFrame();
    movie.tag(swf::TagCode::DoAction, later.bytes());
    movie.showFrame();
    movie.showFrame();
    return swf::parseMovie(movie.finish(swf::Compression::None));
}

class SoundMovieTest : public ::testing::Test {
protected:
    void start(const ActionAssembler& script, bool clipStartsSound = false, const ActionAssembler& later = {})
    {
        running.emplace(movieWith(script, clipStartsSound, later),
                        stage::StageSetup{.trace = [this](std::string_view line) { lines.emplace_back(line); }});
    }
    // The level the mixer puts out now, left channel.
    std::int16_t level()
    {
        std::vector<std::int16_t> out(2);
        running->mixer().mix(out);
        return out[0];
    }
    // A frame of the movie's 12 a second.
    void beat() { running->beat(); }

    std::vector<std::string> lines;
    std::optional<stage::Stage> running;
};

TEST_F(SoundMovieTest, AClipsSoundIsScaledByItsOwnVolumeThoseAboveItAndTheMovies)
{
    struct Row {
        std::string name;
        std::vector<std::pair<std::optional<std::string>, int>> volumes;
        std::int16_t expected;
    };
    const std::vector<Row> rows{
        {"untouched", {}, 1000},
        {"the clip's own", {{"clip", 50}}, 500},
        {"the main timeline's reaches the clip inside", {{"_root", 50}}, 500},
        {"the movie's", {{std::nullopt, 20}}, 200},
        {"all multiply", {{"clip", 50}, {"_root", 50}, {std::nullopt, 50}}, 125},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ActionAssembler script;
        int n = 0;
        for (const auto& [target, volume] : row.volumes) {
            const std::string name = "s" + std::to_string(n++);
            newSound(script, name, target);
            callMethod(script, name, "setVolume", {volume});
        }
        start(script, true);
        EXPECT_EQ(level(), row.expected);
    }
}

TEST_F(SoundMovieTest, AStartedSoundEndsWithOnSoundCompleteAndReadsItsPosition)
{
    ActionAssembler done;
    done.trace("done");
    done.push({"s"}).op(ActionCode::GetVariable).push({"position"}).op(ActionCode::GetMember).op(ActionCode::Trace);
    ActionAssembler script;
    newSound(script, "s", std::nullopt);
    callMethod(script, "s", "attachSound", {"beep"});
    script.push({"s"}).op(ActionCode::GetVariable).push({"onSoundComplete"});
    script.defineFunction("", {}, done).op(ActionCode::SetMember);
    script.push({"s"}).op(ActionCode::GetVariable).push({"duration"}).op(ActionCode::GetMember).op(ActionCode::Trace);
    callMethod(script, "s", "start");
    // The sound lasts 200 ms: it still plays once two frames of 83 ms have
    // gone by, and has ended after the third.
    start(script);
    EXPECT_EQ(level(), 1000);
    beat();
    EXPECT_THAT(lines, ::testing::ElementsAre("200"));
    beat();
    EXPECT_THAT(lines, ::testing::ElementsAre("200", "done", "200"));
    EXPECT_EQ(level(), 0);
}

// duration and position: a write sticks as the object's own property only
// until the movie first gives any Sound a sound; from then on every Sound
// refuses it, whether it has a sound or not.
TEST_F(SoundMovieTest, WritesToDurationAndPositionStickOnlyUntilTheMovieFirstGivesASound)
{
    const auto traceMember = [](ActionAssembler& script, const std::string& object, const std::string& member) {
        script.push({object}).op(ActionCode::GetVariable).push({member}).op(ActionCode::GetMember).op(
            ActionCode::Trace);
    };
    const auto write = [](ActionAssembler& script, const std::string& object, const std::string& member) {
        script.push({object}).op(ActionCode::GetVariable).push({member, "x"}).op(ActionCode::SetMember);
    };
    struct Row {
        std::string name;
        std::string givenBefore; // "": nothing; else the method called on another Sound first
        std::string argument;
        std::vector<std::string> expected;
    };
    const std::vector<Row> rows{
        {"no sound given yet", "", "", {"x", "x"}},
        {"an export that is not there gives none", "attachSound", "nothing", {"x", "x"}},
        {"an attached sound", "attachSound", "beep", {"undefined", "undefined"}},
        {"a load started", "loadSound", "missing.mp3", {"undefined", "undefined"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ActionAssembler script;
        if (!row.givenBefore.empty()) {
            newSound(script, "other", std::nullopt);
            callMethod(script, "other", row.givenBefore, {row.argument});
        }
        newSound(script, "s", std::nullopt);
        write(script, "s", "position");
        write(script, "s", "duration");
        traceMember(script, "s", "position");
        traceMember(script, "s", "duration");
        lines.clear();
        start(script);
        EXPECT_EQ(lines, row.expected);
    }
    // A property written before stays the object's own after a sound came.
    ActionAssembler script;
    newSound(script, "s", std::nullopt);
    write(script, "s", "duration");
    callMethod(script, "s", "attachSound", {"beep"});
    write(script, "s", "position");
    traceMember(script, "s", "duration");
    traceMember(script, "s", "position");
    lines.clear();
    start(script);
    EXPECT_THAT(lines, ::testing::ElementsAre("x", "0"));
}

TEST_F(SoundMovieTest, StopAllSoundsAndTheMoviesStopSilenceEverySound)
{
    for (const bool byAction : {true, false}) {
        SCOPED_TRACE(byAction ? "stopAllSounds" : "new Sound().stop()");
        ActionAssembler script;
        if (byAction) {
            script.op(ActionCode::StopSounds);
        } else {
            newSound(script, "g", std::nullopt);
            callMethod(script, "g", "stop");
        }
        start(script, true);
        EXPECT_EQ(level(), 0);
    }
}

TEST_F(SoundMovieTest, ARemovedClipsSoundPlaysOnAtTheMoviesLevel)
{
    ActionAssembler script;
    newSound(script, "s", "clip");
    callMethod(script, "s", "setVolume", {10});
    // Only clips at the depths scripts use can be removed.
    ActionAssembler remove;
    callMethod(remove, "clip", "swapDepths", {10});
    callMethod(remove, "clip", "removeMovieClip");
    start(script, true, remove);
    EXPECT_EQ(level(), 100);
    beat();
    EXPECT_EQ(running->timeline().root().childClip("clip"), nullptr);
    EXPECT_EQ(level(), 1000);
}

} // namespace
} // namespace vdn::audio
