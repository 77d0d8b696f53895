#pragma once

#include "engine/core/DisplayObject.h"

#include <array>
#include <optional>

namespace vdn::core {

// The box a static or edit text covers, in its own twips: xMin, xMax,
// yMin, yMax. None for other objects.
[[nodiscard]] std::optional<std::array<double, 4>> textBounds(const DisplayObject& object);

} // namespace vdn::core
