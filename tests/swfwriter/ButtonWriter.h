#pragma once

#include "engine/swf/Button.h"

#include <cstdint>
#include <vector>

namespace vdn::swfwriter {

// DefineButton (button.version 1: the actions of its first condition
// action, if any) or DefineButton2. Its Cxform and sounds are separate tags.
std::vector<std::uint8_t> defineButtonBody(const swf::Button& button);
std::vector<std::uint8_t> defineButtonCxformBody(std::uint16_t buttonId, const swf::ColorTransform& transform);
std::vector<std::uint8_t> defineButtonSoundBody(std::uint16_t buttonId,
                                                const std::array<std::optional<swf::ButtonSound>, 4>& sounds);

} // namespace vdn::swfwriter
