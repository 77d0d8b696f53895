#pragma once

#include "engine/audio/PcmBuffer.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace vdn::audio {

// The SWF format's ADPCM: a 2-bit code size (2 to 5 bits per sample), then
// packets of 4096 frames, each opening with every channel's first sample
// (16 bits) and step index (6 bits) followed by the codes, channels
// interleaved. A SoundStreamBlock holds whole packets of its own, so each
// block decodes on its own. Decoding stops where the bits run out (a short
// last packet is how every sound ends) or at maximumFrames.
void decodeAdpcm(std::span<const std::uint8_t> data, PcmBuffer& out, std::size_t maximumFrames = maximumDecodedFrames);

} // namespace vdn::audio
