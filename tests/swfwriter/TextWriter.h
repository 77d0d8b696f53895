#pragma once

#include "engine/swf/Text.h"

#include <cstdint>
#include <vector>

namespace vdn::swfwriter {

// DefineText or DefineText2 (text.version), with the fewest glyph and
// advance bits that hold its glyphs.
std::vector<std::uint8_t> defineTextBody(const swf::Text& text);
std::vector<std::uint8_t> defineEditTextBody(const swf::EditText& edit);
std::vector<std::uint8_t> csmTextSettingsBody(std::uint16_t textId, const swf::CsmTextSettings& settings);

} // namespace vdn::swfwriter
