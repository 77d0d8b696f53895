#include "engine/audio/Mp3Decoder.h"

#include <mpg123.h>

#include <array>

namespace vdn::audio {

Mp3Decoder::Mp3Decoder()
{
    // A no-op since libmpg123 1.27, needed before it.
    static const bool initialised = mpg123_init() == MPG123_OK;
    if (!initialised)
        return;
    m_handle = mpg123_new(nullptr, nullptr);
    if (!m_handle)
        return;
    mpg123_param(m_handle, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
    // Whatever rate and channels the frames have, as 16-bit samples.
    mpg123_format_none(m_handle);
    const long* rates = nullptr;
    std::size_t rateCount = 0;
    mpg123_rates(&rates, &rateCount);
    for (std::size_t i = 0; i < rateCount; ++i)
        mpg123_format(m_handle, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    if (mpg123_open_feed(m_handle) != MPG123_OK) {
        mpg123_delete(m_handle);
        m_handle = nullptr;
    }
}

Mp3Decoder::~Mp3Decoder()
{
    if (m_handle)
        mpg123_delete(m_handle);
}

bool Mp3Decoder::feed(std::span<const std::uint8_t> data, PcmBuffer& out, std::size_t maximumFrames)
{
    if (!m_handle)
        return false;
    std::array<unsigned char, 16384> decoded{};
    const std::size_t limit = out.frameCount() + maximumFrames;
    const unsigned char* input = data.data();
    std::size_t inputSize = data.size();
    for (;;) {
        std::size_t done = 0;
        const int result = mpg123_decode(m_handle, input, inputSize, decoded.data(), decoded.size(), &done);
        input = nullptr; // fed once; the next calls take what the library kept
        inputSize = 0;
        if (result == MPG123_NEW_FORMAT) {
            long rate = 0;
            int channels = 0;
            int encoding = 0;
            mpg123_getformat(m_handle, &rate, &channels, &encoding);
            out.sampleRate = static_cast<std::uint32_t>(rate);
            out.channels = channels == 2 ? 2 : 1;
        }
        const std::size_t samples = done / sizeof(std::int16_t);
        const std::size_t room =
            limit > out.frameCount() ? (limit - out.frameCount()) * static_cast<std::size_t>(out.channels) : 0;
        const auto* pcm = reinterpret_cast<const std::int16_t*>(decoded.data());
        out.samples.insert(out.samples.end(), pcm, pcm + std::min(samples, room));
        if (result == MPG123_NEED_MORE || result == MPG123_DONE)
            return true;
        if (result != MPG123_OK && result != MPG123_NEW_FORMAT)
            return false;
        if (room == 0)
            return true;
    }
}

} // namespace vdn::audio
