#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vdn::audio {

// Decoded sound: 16-bit samples at the sound's own rate, interleaved when
// stereo.
struct PcmBuffer {
    std::uint32_t sampleRate = 44100;
    int channels = 1;
    std::vector<std::int16_t> samples;

    [[nodiscard]] std::size_t frameCount() const { return samples.size() / static_cast<std::size_t>(channels); }
};

// The most frames one sound may decode to: about six minutes at 44 kHz. A
// declared sample count or a compressed stream can claim far more than the
// file holds; this bounds the memory a movie can make the player take.
inline constexpr std::size_t maximumDecodedFrames = std::size_t{1} << 24;

} // namespace vdn::audio
