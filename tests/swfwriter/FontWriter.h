#pragma once

#include "engine/swf/Font.h"

#include <cstdint>
#include <vector>

namespace vdn::swfwriter {

// DefineFont (font.version 1: glyphs only; its name and codes go in
// DefineFontInfo), DefineFont2 or DefineFont3. Offsets are wide when
// `wideOffsets` is set or the glyphs need it.
std::vector<std::uint8_t> defineFontBody(const swf::Font& font, bool wideOffsets = false);
std::vector<std::uint8_t> defineFont4Body(const swf::CffFont& font);
// DefineFontInfo, or DefineFontInfo2 when info.languageCode is set.
std::vector<std::uint8_t> defineFontInfoBody(const swf::FontInfoTag& info);
std::vector<std::uint8_t> defineFontNameBody(const swf::FontNameTag& name);
// Zone values must be exact in half precision.
std::vector<std::uint8_t> defineFontAlignZonesBody(std::uint16_t fontId, const swf::FontAlignZones& zones);

} // namespace vdn::swfwriter
