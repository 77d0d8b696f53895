#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vdn::swf {

class Reader;

// SoundFormat of DefineSound and SoundStreamHead. Values the format does not
// define are kept as read; the audio layer stays silent for them.
enum class SoundFormat : std::uint8_t {
    UncompressedNativeEndian = 0,
    Adpcm = 1,
    Mp3 = 2,
    UncompressedLittleEndian = 3,
    Nellymoser16kHz = 4,
    Nellymoser8kHz = 5,
    Nellymoser = 6,
    Speex = 11,
};

// How samples are stored: the four fields every sound header shares.
struct SoundEncoding {
    SoundFormat format = SoundFormat::UncompressedNativeEndian;
    // SoundRate: 0 is 5.5 kHz, 1 11 kHz, 2 22 kHz, 3 44 kHz.
    std::uint8_t rateCode = 0;
    bool is16Bit = false;
    bool isStereo = false;

    // Samples per second of the rate code (5512, 11025, 22050, 44100).
    [[nodiscard]] std::uint32_t sampleRate() const { return 44100u >> (3 - rateCode); }

    bool operator==(const SoundEncoding&) const = default;
};

// DefineSound: an event sound. For MP3 the data starts with SeekSamples
// (SI16) before the frames, as the format stores it.
struct Sound {
    std::uint16_t id = 0;
    SoundEncoding encoding;
    std::uint32_t sampleCount = 0;
    std::vector<std::uint8_t> data;

    bool operator==(const Sound&) const = default;
};

// SOUNDENVELOPE: levels 0 to 32768 at a position in 44 kHz samples.
struct SoundEnvelopePoint {
    std::uint32_t position44 = 0;
    std::uint16_t leftLevel = 0;
    std::uint16_t rightLevel = 0;

    bool operator==(const SoundEnvelopePoint&) const = default;
};

// SOUNDINFO: how StartSound, StartSound2 and DefineButtonSound play a sound.
struct SoundInfo {
    bool syncStop = false;       // stop the sound instead of starting it
    bool syncNoMultiple = false; // do not start it while it already plays
    std::optional<std::uint32_t> inPoint;  // in 44 kHz samples
    std::optional<std::uint32_t> outPoint; // in 44 kHz samples
    std::optional<std::uint16_t> loopCount;
    std::optional<std::vector<SoundEnvelopePoint>> envelope;

    bool operator==(const SoundInfo&) const = default;
};

// StartSound names the sound by character id, StartSound2 by class name.
struct StartSound {
    std::optional<std::uint16_t> soundId;
    std::optional<std::string> className;
    SoundInfo info;

    bool operator==(const StartSound&) const = default;
};

// SoundStreamHead and SoundStreamHead2: the stream sound of the timeline
// they are in, whose data comes one SoundStreamBlock per frame.
struct SoundStreamHead {
    std::uint8_t version = 1;
    SoundEncoding playback; // what the player is advised to mix at (its format unused)
    SoundEncoding stream;   // how the blocks are encoded
    std::uint16_t sampleCountPerBlock = 0;
    std::optional<std::int16_t> latencySeek; // MP3 only

    bool operator==(const SoundStreamHead&) const = default;
};

// SoundStreamBlock: one frame's part of the stream sound.
struct SoundStreamBlock {
    std::vector<std::uint8_t> data;

    bool operator==(const SoundStreamBlock&) const = default;
};

Sound readDefineSound(Reader& body);
SoundInfo readSoundInfo(Reader& reader);
// version: 1 (StartSound) or 2 (StartSound2).
StartSound readStartSound(Reader& body, int version);
// version: 1 (SoundStreamHead) or 2 (SoundStreamHead2).
SoundStreamHead readSoundStreamHead(Reader& body, int version);
SoundStreamBlock readSoundStreamBlock(Reader& body);

} // namespace vdn::swf
