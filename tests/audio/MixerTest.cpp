#include "engine/audio/Mixer.h"
#include "tests/audio/SoundFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace vdn::audio {
namespace {

using test::steadySound;

std::vector<std::int16_t> mixFrames(Mixer& mixer, std::size_t frames)
{
    std::vector<std::int16_t> out(frames * 2, 12345);
    mixer.mix(out);
    return out;
}

// Output frames whose left sample is not silent.
std::size_t soundingFrames(const std::vector<std::int16_t>& out)
{
    std::size_t count = 0;
    for (std::size_t i = 0; i < out.size(); i += 2)
        count += out[i] != 0 ? 1 : 0;
    return count;
}

TEST(Mixer, PlaysEachSoundForItsLengthAtTheOutputRate)
{
    struct Row {
        std::string name;
        std::uint8_t rateCode;
        std::uint32_t frames;
        swf::SoundInfo info;
        std::size_t expectedFrames;
    };
    swf::SoundInfo looped;
    looped.loopCount = 3;
    swf::SoundInfo cut;
    cut.inPoint = 100;
    cut.outPoint = 300;
    swf::SoundInfo cutAt11k;
    cutAt11k.outPoint = 4000; // 44 kHz samples, whatever the sound's rate
    const std::vector<Row> rows{
        {"44 kHz plays frame for frame", 3, 500, {}, 500},
        {"22 kHz takes twice as long", 2, 250, {}, 500},
        {"11 kHz four times", 1, 125, {}, 500},
        {"5.5 kHz (5512 Hz) a little over eight times", 0, 100, {}, 801},
        {"loops repeat it", 3, 200, looped, 600},
        {"in and out points cut it", 3, 500, cut, 200},
        {"the out point counts 44 kHz samples", 1, 2000, cutAt11k, 4000},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Mixer mixer;
        const swf::Sound sound = steadySound(row.rateCode, row.frames);
        const core::SoundInstanceId id = mixer.startSound(sound, row.info, nullptr);
        ASSERT_NE(id, 0u);
        const auto out = mixFrames(mixer, 10000);
        EXPECT_EQ(soundingFrames(out), row.expectedFrames);
        EXPECT_EQ(out[0], 1000);
        EXPECT_EQ(out[1], 1000); // mono reaches both speakers
        EXPECT_EQ(mixer.takeFinished(), std::vector<core::SoundInstanceId>{id});
        EXPECT_EQ(mixer.voiceCount(), 0u);
    }
}

TEST(Mixer, PositionFollowsTimeAndTheEndIsReportedOnce)
{
    Mixer mixer;
    const swf::Sound sound = steadySound(1, 11025); // one second
    const core::SoundInstanceId id = mixer.startSound(sound, {}, nullptr);
    EXPECT_EQ(mixer.positionMs(id), 0.0);
    mixer.advance(250);
    ASSERT_TRUE(mixer.positionMs(id));
    EXPECT_NEAR(*mixer.positionMs(id), 250, 0.1);
    EXPECT_TRUE(mixer.takeFinished().empty());
    mixer.advance(800);
    EXPECT_FALSE(mixer.positionMs(id));
    EXPECT_EQ(mixer.takeFinished(), std::vector<core::SoundInstanceId>{id});
    EXPECT_TRUE(mixer.takeFinished().empty());
}

TEST(Mixer, TheEnvelopeShapesEachChannel)
{
    Mixer mixer;
    const swf::Sound sound = steadySound(3, 1000, 10000);
    swf::SoundInfo info;
    info.envelope = std::vector<swf::SoundEnvelopePoint>{{0, 0, 32768}, {800, 32768, 0}};
    mixer.startSound(sound, info, nullptr);
    const auto out = mixFrames(mixer, 1000);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[1], 10000);
    EXPECT_NEAR(out[2 * 400], 5000, 20);
    EXPECT_NEAR(out[2 * 400 + 1], 5000, 20);
    EXPECT_EQ(out[2 * 900], 10000); // past the last point its level holds
    EXPECT_EQ(out[2 * 900 + 1], 0);
}

TEST(Mixer, LevelsOfTheOwnerAndOfTheMovieMultiply)
{
    Mixer mixer;
    const swf::Sound sound = steadySound(3, 100, 1000);
    int owner = 0;
    mixer.setOwnerGain(&owner, {0.5f, 0, 0, 0.25f});
    mixer.setOwnerGain(nullptr, {0.5f, 0, 0, 1});
    mixer.startSound(sound, {}, &owner);
    auto out = mixFrames(mixer, 10);
    EXPECT_EQ(out[0], 250);
    EXPECT_EQ(out[1], 250);
    // An owner that went away leaves its sounds at the movie's level.
    mixer.forgetOwner(&owner);
    out = mixFrames(mixer, 10);
    EXPECT_EQ(out[0], 500);
    EXPECT_EQ(out[1], 1000);
}

TEST(Mixer, LoudSoundsTogetherSaturate)
{
    Mixer mixer;
    const swf::Sound sound = steadySound(3, 100, 30000);
    mixer.startSound(sound, {}, nullptr);
    mixer.startSound(sound, {}, nullptr);
    EXPECT_EQ(mixFrames(mixer, 1)[0], 32767);
}

TEST(Mixer, SyncFlagsAndTheVoiceLimitDecideWhatStarts)
{
    Mixer mixer;
    const swf::Sound sound = steadySound(3, 100);
    const swf::Sound other = steadySound(3, 100);
    swf::SoundInfo once;
    once.syncNoMultiple = true;
    EXPECT_NE(mixer.startSound(sound, once, nullptr), 0u);
    EXPECT_EQ(mixer.startSound(sound, once, nullptr), 0u);
    EXPECT_NE(mixer.startSound(other, once, nullptr), 0u);
    swf::SoundInfo stop;
    stop.syncStop = true;
    EXPECT_EQ(mixer.startSound(sound, stop, nullptr), 0u);
    EXPECT_EQ(mixer.voiceCount(), 1u);

    for (std::size_t i = 1; i < Mixer::maximumVoices; ++i)
        EXPECT_NE(mixer.startSound(sound, {}, nullptr), 0u);
    EXPECT_EQ(mixer.startSound(sound, {}, nullptr), 0u);
    // Stopped sounds are not reported as ended.
    mixer.stopOwnedBy(nullptr);
    EXPECT_EQ(mixer.voiceCount(), 0u);
    mixFrames(mixer, 200);
    EXPECT_TRUE(mixer.takeFinished().empty());
}

TEST(Mixer, StopsByOwnerOrBySound)
{
    Mixer mixer;
    const swf::Sound sound = steadySound(3, 100);
    const swf::Sound other = steadySound(3, 100);
    int first = 0;
    int second = 0;
    mixer.startSound(sound, {}, &first);
    mixer.startSound(other, {}, &second);
    mixer.startSound(sound, {}, &second);
    mixer.stopOwnedBy(&first);
    EXPECT_EQ(mixer.voiceCount(), 2u);
    mixer.stopSound(sound);
    EXPECT_EQ(mixer.voiceCount(), 1u);
}

TEST(Mixer, EmptyOrInvertedSoundsDoNotStart)
{
    Mixer mixer;
    const swf::Sound empty = steadySound(3, 0);
    EXPECT_EQ(mixer.startSound(empty, {}, nullptr), 0u);
    const swf::Sound sound = steadySound(3, 100);
    swf::SoundInfo inverted;
    inverted.inPoint = 80;
    inverted.outPoint = 20;
    EXPECT_EQ(mixer.startSound(sound, inverted, nullptr), 0u);
    swf::SoundInfo beyond;
    beyond.inPoint = 1000000;
    EXPECT_EQ(mixer.startSound(sound, beyond, nullptr), 0u);
}

TEST(Mixer, AStreamPlaysItsBlocksAsTheyComeAndKeepsUpWithTheTimeline)
{
    Mixer mixer;
    int timeline = 0;
    swf::SoundStreamHead head;
    head.stream = {swf::SoundFormat::UncompressedLittleEndian, 3, true, false};
    mixer.streamHead(&timeline, head);
    swf::SoundStreamBlock block;
    for (int i = 0; i < 100; ++i) {
        block.data.push_back(0xE8); // 1000
        block.data.push_back(0x03);
    }
    mixer.streamBlock(&timeline, block);
    auto out = mixFrames(mixer, 300);
    EXPECT_EQ(soundingFrames(out), 100u); // then it waits for the next block
    mixer.streamBlock(&timeline, block);
    out = mixFrames(mixer, 300);
    EXPECT_EQ(soundingFrames(out), 100u);

    // Blocks far ahead of what was heard: only the last two seconds stay.
    swf::SoundStreamBlock second;
    second.data.assign(2 * 44100, 0x01);
    for (int i = 0; i < 4; ++i)
        mixer.streamBlock(&timeline, second);
    out = mixFrames(mixer, 3 * 44100);
    EXPECT_EQ(soundingFrames(out), 2u * 44100);

    mixer.forgetOwner(&timeline);
    mixer.streamBlock(&timeline, block);
    EXPECT_EQ(soundingFrames(mixFrames(mixer, 300)), 0u);
}

} // namespace
} // namespace vdn::audio
