#pragma once

#include "engine/swf/Movie.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace vdn::core {

// The character scripts reach by a linkage name (attachMovie, attachSound,
// BitmapData.loadBitmap): one the movie exports under that name
// (ExportAssets), else one it imports under it, letter case aside.
[[nodiscard]] std::optional<std::uint16_t> linkedCharacterId(const swf::MovieDefinition& movie, std::string_view name);
// The names the movie exports or imports this character under, in the
// order of its tags.
[[nodiscard]] std::vector<std::string_view> linkageNames(const swf::MovieDefinition& movie, std::uint16_t characterId);

} // namespace vdn::core
