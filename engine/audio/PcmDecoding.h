#pragma once

#include "engine/audio/PcmBuffer.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace vdn::audio {

// Uncompressed samples: 8-bit ones are unsigned around 128, 16-bit ones
// little-endian (the "native" format too: every player that wrote it ran
// on little-endian machines). A last partial frame is dropped. Each decoder
// adds at most maximumFrames to `out`, whose channels it follows.
void decodeUncompressed(std::span<const std::uint8_t> data, bool is16Bit, PcmBuffer& out,
                        std::size_t maximumFrames = maximumDecodedFrames);

enum class G711Law { ALaw, MuLaw };
// G.711: one byte per sample.
void decodeG711(std::span<const std::uint8_t> data, G711Law law, PcmBuffer& out,
                std::size_t maximumFrames = maximumDecodedFrames);

} // namespace vdn::audio
