#pragma once

#include "engine/audio/PcmBuffer.h"
#include "engine/audio/SoundDecoder.h"
#include "engine/core/SoundSink.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

namespace vdn::audio {

// Mixes a movie's sounds to 44.1 kHz 16-bit stereo. The movie's thread
// starts and stops sounds through the SoundSink calls; the audio device's
// thread pulls samples with mix(), or, without a device, the movie's clock
// moves time on with advance(), so positions and endings come as they
// would be heard.
class Mixer : public core::SoundSink {
public:
    static constexpr std::uint32_t outputRate = 44100;
    // More voices than any authored movie plays at once; a movie that starts
    // a sound every frame cannot make the mixer's work grow without end.
    static constexpr std::size_t maximumVoices = 32;

    explicit Mixer(CodecReport report = {});
    ~Mixer() override;

    core::SoundInstanceId startSound(const swf::Sound& sound, const swf::SoundInfo& info, const void* owner) override;
    void stopSound(const swf::Sound& sound) override;
    void stopOwnedBy(const void* owner) override;
    [[nodiscard]] std::optional<double> positionMs(core::SoundInstanceId instance) const override;
    std::vector<core::SoundInstanceId> takeFinished() override;
    void streamHead(const void* timeline, const swf::SoundStreamHead& head) override;
    void streamBlock(const void* timeline, const swf::SoundStreamBlock& block) override;
    [[nodiscard]] std::optional<Mp3File> soundFromMp3File(std::span<const std::uint8_t> file) override;
    void setOwnerGain(const void* owner, const core::StereoGain& gain) override;
    void forgetOwner(const void* owner) override;

    // Fills `interleaved` (left, right, left, ...) with the next samples.
    void mix(std::span<std::int16_t> interleaved);
    // Time goes on by this much with nobody listening.
    void advance(double milliseconds);
    [[nodiscard]] std::size_t voiceCount() const;

private:
    struct EnvelopePoint {
        double position44;
        float left, right;
    };
    struct Voice {
        core::SoundInstanceId id;
        const swf::Sound* sound; // a key only
        const void* owner;
        std::shared_ptr<const PcmBuffer> pcm;
        double position; // in the sound's frames
        double begin, end;
        int loopsLeft;
        std::vector<EnvelopePoint> envelope;
    };
    struct Stream {
        std::unique_ptr<StreamDecoder> decoder;
        PcmBuffer queued;
        double position = 0; // in frames of `queued`
    };

    std::shared_ptr<const PcmBuffer> decoded(const swf::Sound& sound);
    [[nodiscard]] core::StereoGain gainOf(const void* owner) const;
    // Adds the voice's next frames into `sum`; false once it has ended.
    bool render(Voice& voice, std::span<float> sum) const;
    void render(Stream& stream, const void* timeline, std::span<float> sum) const;

    CodecReport m_report;
    // Decoded once per sound, on the movie's thread, while they fit in
    // decodedBudgetBytes; past it the ones not playing go and are decoded
    // again when next started. A movie's sounds can decode to far more than
    // the file's size (a declared count, MP3's ratio of ten or so).
    static constexpr std::size_t decodedBudgetBytes = std::size_t{256} << 20;
    std::unordered_map<const swf::Sound*, std::shared_ptr<const PcmBuffer>> m_decoded;
    std::size_t m_decodedBytes = 0;
    mutable std::mutex m_mutex;
    std::vector<Voice> m_voices;
    std::map<const void*, Stream> m_streams;
    std::unordered_map<const void*, core::StereoGain> m_gains;
    std::vector<core::SoundInstanceId> m_finished;
    core::SoundInstanceId m_lastId = 0;
    double m_pendingFrames = 0;
    std::vector<float> m_sum;
    std::vector<std::int16_t> m_discard;
};

} // namespace vdn::audio
