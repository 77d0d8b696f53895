#pragma once

#include "engine/swf/Sound.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace vdn::core {

class MovieClip;

// One playing instance of an event sound, as the sink numbers them; 0 is
// none. Numbers are never reused while a movie runs.
using SoundInstanceId = std::uint64_t;

// How much of each input channel reaches each output channel, as a factor
// (1 is full level): the product of a sound's own level and the transforms
// of the clips above it.
struct StereoGain {
    float leftToLeft = 1;
    float rightToLeft = 0;
    float leftToRight = 0;
    float rightToRight = 1;

    // This gain applied after `inner`.
    [[nodiscard]] StereoGain after(const StereoGain& inner) const
    {
        return {leftToLeft * inner.leftToLeft + rightToLeft * inner.leftToRight,
                leftToLeft * inner.rightToLeft + rightToLeft * inner.rightToRight,
                leftToRight * inner.leftToLeft + rightToRight * inner.leftToRight,
                leftToRight * inner.rightToLeft + rightToRight * inner.rightToRight};
    }
    bool operator==(const StereoGain&) const = default;
};

// Where the running movie's sounds go: the mixer of a player (which hands
// them to the audio device, or to nothing on a machine without one). The
// timeline, buttons and scripts call it on the movie's thread; an owner is
// the clip whose sound transform scales the sound, null for the movie as a
// whole, and serves only as a key: the sink never reads through it.
class SoundSink {
public:
    virtual ~SoundSink() = default;

    // Starts an event sound (StartSound, StartSound2, a button state's
    // sound, Sound.start), or stops it for SoundInfo's syncStop. The
    // definition outlives the instance (the movie holds it). Returns the
    // instance, or 0 when nothing started: syncStop, syncNoMultiple while
    // the sound plays, a codec this engine lacks, the voices all taken.
    virtual SoundInstanceId startSound(const swf::Sound& sound, const swf::SoundInfo& info, const void* owner) = 0;
    // Every instance of this sound, of any owner (Sound.stop("linkage")).
    virtual void stopSound(const swf::Sound& sound) = 0;
    // Every sound this owner started; with a null owner, every sound there is
    // (stopAllSounds, the global Sound's stop()).
    virtual void stopOwnedBy(const void* owner) = 0;
    // Milliseconds into the instance's sound (within the current loop); none
    // once it has finished or was stopped.
    [[nodiscard]] virtual std::optional<double> positionMs(SoundInstanceId instance) const = 0;
    // The instances that played to their end since the last call, in the
    // order they ended, for onSoundComplete.
    virtual std::vector<SoundInstanceId> takeFinished() = 0;

    // The stream sound of a timeline: its head, then one block per frame
    // the timeline shows. A new head replaces the timeline's stream.
    virtual void streamHead(const void* timeline, const swf::SoundStreamHead& head) = 0;
    virtual void streamBlock(const void* timeline, const swf::SoundStreamBlock& block) = 0;

    // An MP3 file a script loaded (Sound.loadSound) as an event sound: the
    // DefineSound it would be, with its sample count and its rate (which
    // may be one a DefineSound cannot name, 32 or 48 kHz) found by decoding
    // it; none when no frame of it decodes.
    struct Mp3File {
        swf::Sound sound;
        std::uint32_t sampleRate;
    };
    [[nodiscard]] virtual std::optional<Mp3File> soundFromMp3File(std::span<const std::uint8_t> file) = 0;

    // The level every sound of this owner now plays at (null: the level
    // every sound is scaled by in the end).
    virtual void setOwnerGain(const void* owner, const StereoGain& gain) = 0;
    // The owner went away: its sounds play on at the movie's level, its
    // stream stops.
    virtual void forgetOwner(const void* owner) = 0;
};

} // namespace vdn::core
