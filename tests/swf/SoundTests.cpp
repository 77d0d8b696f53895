#include "engine/swf/Movie.h"
#include "tests/swf/FormatErrorMatch.h"
#include "tests/swf/TestMovies.h"
#include "tests/swfwriter/SoundWriter.h"

#include <gtest/gtest.h>

namespace vdn::swf::test {
namespace {

TEST(Sound, DefineSoundGoesToTheDictionary)
{
    const std::vector<std::pair<const char*, Sound>> rows = {
        {"8-bit mono 5.5 kHz raw", {4, {SoundFormat::UncompressedNativeEndian, 0, false, false}, 3, {1, 2, 3}}},
        {"16-bit stereo 44 kHz MP3 (seek samples first)", {5, {SoundFormat::Mp3, 3, true, true}, 1152, {0, 0, 0xFF, 0xFB}}},
        {"ADPCM 22 kHz, no data", {6, {SoundFormat::Adpcm, 2, true, false}, 0, {}}},
        {"undefined format kept as read", {7, {static_cast<SoundFormat>(9), 1, false, true}, 10, {9}}},
    };
    for (const auto& [name, sound] : rows) {
        SCOPED_TRACE(name);
        const auto movie = parseTags(8, [&](swfwriter::MovieWriter& writer) {
            writer.tag(TagCode::DefineSound, swfwriter::defineSoundBody(sound));
            writer.showFrame();
        });
        ASSERT_NE(movie->character(sound.id), nullptr);
        EXPECT_EQ(std::get<Sound>(*movie->character(sound.id)), sound);
        EXPECT_TRUE(movie->frames[0].tags.empty()); // a definition, not a frame's tag
    }
    EXPECT_EQ((SoundEncoding{SoundFormat::Adpcm, 0}.sampleRate()), 5512u);
    EXPECT_EQ((SoundEncoding{SoundFormat::Adpcm, 3}.sampleRate()), 44100u);
}

TEST(Sound, StartSoundBothVersionsReadBackAsWritten)
{
    SoundInfo everything;
    everything.syncNoMultiple = true;
    everything.inPoint = 44100;
    everything.outPoint = 88200;
    everything.loopCount = 3;
    everything.envelope = std::vector<SoundEnvelopePoint>{{0, 32768, 0}, {22050, 0, 32768}};
    const std::vector<std::pair<const char*, StartSound>> rows = {
        {"StartSound, plain", {9, std::nullopt, {}}},
        {"StartSound, stop", {9, std::nullopt, {.syncStop = true}}},
        {"StartSound, every field", {9, std::nullopt, everything}},
        {"StartSound, empty envelope", {9, std::nullopt, {.envelope = std::vector<SoundEnvelopePoint>{}}}},
        {"StartSound2, by class name", {std::nullopt, "Ding", everything}},
    };
    for (const auto& [name, start] : rows) {
        SCOPED_TRACE(name);
        const auto movie = parseTags(9, [&](swfwriter::MovieWriter& writer) {
            writer.tag(start.soundId ? TagCode::StartSound : TagCode::StartSound2, swfwriter::startSoundBody(start));
            writer.showFrame();
        });
        ASSERT_EQ(movie->frames.at(0).tags.size(), 1u);
        EXPECT_EQ(std::get<StartSound>(movie->frames[0].tags[0]), start);
    }
}

TEST(Sound, StreamHeadsAndBlocksStayInTheirTimelineFrames)
{
    const SoundStreamHead mp3Head{2, {SoundFormat::UncompressedNativeEndian, 3, true, true},
                                  {SoundFormat::Mp3, 3, true, true}, 1470, -529};
    const SoundStreamHead adpcmHead{1, {SoundFormat::UncompressedNativeEndian, 1, true, false},
                                    {SoundFormat::Adpcm, 1, true, false}, 367, std::nullopt};
    const std::vector<std::uint8_t> block1{1, 2, 3};
    const std::vector<std::uint8_t> block2{4, 5};
    const auto movie = parseTags(6, [&](swfwriter::MovieWriter& writer) {
        swfwriter::TagWriter sprite;
        sprite.tag(TagCode::SoundStreamHead, swfwriter::soundStreamHeadBody(adpcmHead));
        sprite.tag(TagCode::SoundStreamBlock, block2);
        sprite.showFrame();
        writer.tag(TagCode::DefineSprite, swfwriter::defineSpriteBody(3, sprite));
        writer.tag(TagCode::SoundStreamHead2, swfwriter::soundStreamHeadBody(mp3Head));
        writer.tag(TagCode::SoundStreamBlock, block1);
        writer.showFrame();
        writer.tag(TagCode::SoundStreamBlock, block2);
        writer.showFrame();
    });
    ASSERT_EQ(movie->frames.size(), 2u);
    ASSERT_EQ(movie->frames[0].tags.size(), 2u);
    EXPECT_EQ(std::get<SoundStreamHead>(movie->frames[0].tags[0]), mp3Head);
    EXPECT_EQ(std::get<SoundStreamBlock>(movie->frames[0].tags[1]).data, block1);
    EXPECT_EQ(std::get<SoundStreamBlock>(movie->frames[1].tags.at(0)).data, block2);
    const auto& clip = std::get<Sprite>(*movie->character(3));
    ASSERT_EQ(clip.frames.size(), 1u);
    ASSERT_EQ(clip.frames[0].tags.size(), 2u);
    EXPECT_EQ(std::get<SoundStreamHead>(clip.frames[0].tags[0]), adpcmHead);
    EXPECT_EQ(std::get<SoundStreamBlock>(clip.frames[0].tags[1]).data, block2);
}

TEST(Sound, StreamHeadPacksThePlaybackHalfIntoTheByteAfterTheReservedBits)
{
    // Reserved 0000, playback 44 kHz 16-bit mono; stream MP3 44 kHz 16-bit
    // stereo; 1472 samples a block; LatencySeek -529.
    const std::vector<std::uint8_t> body{0x0E, 0x2F, 0xC0, 0x05, 0xEF, 0xFD};
    const auto movie = parseTags(6, [&](swfwriter::MovieWriter& writer) {
        writer.tag(TagCode::SoundStreamHead2, body);
        writer.showFrame();
    });
    const SoundStreamHead expected{2, {SoundFormat::UncompressedNativeEndian, 3, true, false},
                                   {SoundFormat::Mp3, 3, true, true}, 1472, -529};
    EXPECT_EQ(std::get<SoundStreamHead>(movie->frames.at(0).tags.at(0)), expected);
}

TEST(Sound, MalformedTagsFailAtTheFaultyField)
{
    const std::size_t at = firstLongTagBodyOffset;
    SoundInfo twoPoints{.envelope = std::vector<SoundEnvelopePoint>{{1, 2, 3}, {4, 5, 6}}};
    auto moreEnvelopePoints = swfwriter::startSoundBody({1, std::nullopt, twoPoints});
    moreEnvelopePoints.at(3) = 3; // id (2), flags (1): the point count
    auto cutInPoint = swfwriter::startSoundBody({1, std::nullopt, {.inPoint = 7}});
    cutInPoint.resize(5);
    const std::vector<MalformedTag> rows = {
        {"DefineSound without its sample count", TagCode::DefineSound, {1, 0, 0x3E, 1, 0}, {ErrorKind::Truncated, at + 3, "DefineSound"}},
        {"more envelope points than bytes", TagCode::StartSound, moreEnvelopePoints, {ErrorKind::Truncated, at + 4, "StartSound"}},
        {"in point cut off", TagCode::StartSound, cutInPoint, {ErrorKind::Truncated, at + 3, "StartSound"}},
        {"stream head cut before its sample count", TagCode::SoundStreamHead, {0x0F, 0x2F}, {ErrorKind::Truncated, at + 2, "SoundStreamHead"}},
    };
    expectEachToFail(rows);
}

} // namespace
} // namespace vdn::swf::test
