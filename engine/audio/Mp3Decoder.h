#pragma once

#include "engine/audio/PcmBuffer.h"

#include <cstddef>
#include <cstdint>
#include <span>

struct mpg123_handle_struct;

namespace vdn::audio {

// MP3 frames through libmpg123, fed in pieces as they come (a DefineSound's
// data at once, a stream's blocks one by one; a frame may straddle two
// blocks). The first frame sets the buffer's rate and channels.
class Mp3Decoder {
public:
    Mp3Decoder();
    ~Mp3Decoder();
    Mp3Decoder(const Mp3Decoder&) = delete;
    Mp3Decoder& operator=(const Mp3Decoder&) = delete;

    // Decodes what `data` completes into `out`, adding at most
    // maximumFrames. False when the library could not be set up or gave up
    // on the data, which then stays silent.
    bool feed(std::span<const std::uint8_t> data, PcmBuffer& out, std::size_t maximumFrames = maximumDecodedFrames);

private:
    mpg123_handle_struct* m_handle = nullptr;
};

} // namespace vdn::audio
