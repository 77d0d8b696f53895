#include "engine/audio/AdpcmDecoder.h"

#include <algorithm>
#include <array>

namespace vdn::audio {

namespace {

constexpr std::array<int, 89> stepSizes{
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,    28,
    31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,   118,
    130,   143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,   494,
    544,   598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,
    2272,  2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,
    9493,  10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};

// How the step index moves after a code, by code size, for the code's
// magnitude bits.
constexpr std::array<int, 2> indexShift2{-1, 2};
constexpr std::array<int, 4> indexShift3{-1, -1, 2, 4};
constexpr std::array<int, 8> indexShift4{-1, -1, -1, -1, 2, 4, 6, 8};
constexpr std::array<int, 16> indexShift5{-1, -1, -1, -1, -1, -1, -1, -1, 1, 2, 4, 6, 8, 10, 13, 16};

int indexShift(int bits, int magnitude)
{
    switch (bits) {
    case 2:
        return indexShift2[magnitude];
    case 3:
        return indexShift3[magnitude];
    case 4:
        return indexShift4[magnitude];
    default:
        return indexShift5[magnitude];
    }
}

// Most significant bit first, as the format packs them.
class BitSource {
public:
    explicit BitSource(std::span<const std::uint8_t> data) : m_data(data) {}

    [[nodiscard]] bool has(int bits) const { return m_position + static_cast<std::size_t>(bits) <= m_data.size() * 8; }
    std::uint32_t read(int bits)
    {
        std::uint32_t value = 0;
        for (int i = 0; i < bits; ++i, ++m_position)
            value = (value << 1) | ((m_data[m_position / 8] >> (7 - m_position % 8)) & 1u);
        return value;
    }

private:
    std::span<const std::uint8_t> m_data;
    std::size_t m_position = 0;
};

struct Channel {
    int sample = 0;
    int index = 0;

    std::int16_t decode(std::uint32_t code, int bits)
    {
        const std::uint32_t signBit = 1u << (bits - 1);
        const int magnitude = static_cast<int>(code & (signBit - 1));
        int step = stepSizes[static_cast<std::size_t>(index)];
        int difference = step >> (bits - 1);
        for (std::uint32_t bit = signBit >> 1; bit != 0; bit >>= 1, step >>= 1) {
            if (code & bit)
                difference += step;
        }
        sample = std::clamp((code & signBit) ? sample - difference : sample + difference, -32768, 32767);
        index = std::clamp(index + indexShift(bits, magnitude), 0, 88);
        return static_cast<std::int16_t>(sample);
    }
};

constexpr std::size_t framesPerPacket = 4096;

} // namespace

void decodeAdpcm(std::span<const std::uint8_t> data, PcmBuffer& out, std::size_t maximumFrames)
{
    BitSource bits(data);
    if (!bits.has(2))
        return;
    const int codeBits = static_cast<int>(bits.read(2)) + 2;
    const int channelCount = std::clamp(out.channels, 1, 2);
    std::array<Channel, 2> channels{};
    std::size_t frames = 0;
    while (frames < maximumFrames && bits.has(22 * channelCount)) {
        for (int c = 0; c < channelCount; ++c) {
            channels[c].sample = static_cast<std::int16_t>(bits.read(16));
            channels[c].index = static_cast<int>(bits.read(6));
            out.samples.push_back(static_cast<std::int16_t>(channels[c].sample));
        }
        ++frames;
        for (std::size_t i = 1; i < framesPerPacket && frames < maximumFrames && bits.has(codeBits * channelCount);
             ++i, ++frames) {
            for (int c = 0; c < channelCount; ++c)
                out.samples.push_back(channels[c].decode(bits.read(codeBits), codeBits));
        }
    }
}

} // namespace vdn::audio
