#pragma once

#include "engine/swf/Sound.h"

#include <cstdint>
#include <vector>

namespace vdn::swfwriter {

// Tag bodies of the sound tags, from the records the reader produces.
std::vector<std::uint8_t> defineSoundBody(const swf::Sound& sound);
// StartSound when start.soundId is set, else StartSound2 (class name).
std::vector<std::uint8_t> startSoundBody(const swf::StartSound& start);
std::vector<std::uint8_t> soundStreamHeadBody(const swf::SoundStreamHead& head);

class BitWriter;
void writeSoundInfo(BitWriter& out, const swf::SoundInfo& info);

} // namespace vdn::swfwriter
