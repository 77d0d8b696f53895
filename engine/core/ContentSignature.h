#pragma once

#include "engine/core/DisplayObject.h"

#include <cstdint>
#include <optional>

namespace vdn::core {

// What an object shows in its own space, as one number: the same number
// means the same picture, given the same placement of the object itself
// (which the number leaves out, so a cached picture survives moving it).
// It takes the object's content stamp, and each descendant's placement and
// content stamps (DisplayObject), and the revisions of the script pixels
// they show: shown bitmaps, drawings' bitmap fills, displacement maps of
// their filters and the object's own. None when the picture also hangs on
// what no stamp follows: a video's pictures, which its stream's clock
// replaces, and a script's mask set on or by an object inside, which draws
// from wherever it sits on the stage.
[[nodiscard]] std::optional<std::uint64_t> contentSignature(const DisplayObject& object);

} // namespace vdn::core
