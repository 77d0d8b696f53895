#include "engine/audio/PcmDecoding.h"

#include <algorithm>

namespace vdn::audio {

namespace {

std::int16_t aLaw(std::uint8_t code)
{
    code ^= 0x55;
    const int exponent = (code >> 4) & 7;
    const int mantissa = code & 0x0F;
    int magnitude = exponent == 0 ? (mantissa << 4) + 8 : ((mantissa << 4) + 0x108) << (exponent - 1);
    return static_cast<std::int16_t>((code & 0x80) ? magnitude : -magnitude);
}

std::int16_t muLaw(std::uint8_t code)
{
    code = static_cast<std::uint8_t>(~code);
    const int exponent = (code >> 4) & 7;
    const int mantissa = code & 0x0F;
    const int magnitude = (((mantissa << 3) + 0x84) << exponent) - 0x84;
    return static_cast<std::int16_t>((code & 0x80) ? -magnitude : magnitude);
}

} // namespace

void decodeUncompressed(std::span<const std::uint8_t> data, bool is16Bit, PcmBuffer& out,
                        std::size_t maximumFrames)
{
    const std::size_t bytesPerSample = is16Bit ? 2 : 1;
    const std::size_t bytesPerFrame = bytesPerSample * static_cast<std::size_t>(out.channels);
    const std::size_t frames = std::min(data.size() / bytesPerFrame, maximumFrames);
    const std::size_t samples = frames * static_cast<std::size_t>(out.channels);
    out.samples.reserve(out.samples.size() + samples);
    for (std::size_t i = 0; i < samples; ++i) {
        if (is16Bit)
            out.samples.push_back(static_cast<std::int16_t>(data[2 * i] | (data[2 * i + 1] << 8)));
        else
            out.samples.push_back(static_cast<std::int16_t>((data[i] - 128) << 8));
    }
}

void decodeG711(std::span<const std::uint8_t> data, G711Law law, PcmBuffer& out, std::size_t maximumFrames)
{
    const std::size_t samples =
        std::min(data.size() / static_cast<std::size_t>(out.channels), maximumFrames) *
        static_cast<std::size_t>(out.channels);
    out.samples.reserve(out.samples.size() + samples);
    for (std::size_t i = 0; i < samples; ++i)
        out.samples.push_back(law == G711Law::ALaw ? aLaw(data[i]) : muLaw(data[i]));
}

} // namespace vdn::audio
