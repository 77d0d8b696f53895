#pragma once

#include "engine/core/DisplayObject.h"
#include "engine/swf/Character.h"

#include <memory>

namespace vdn::core {

class MovieContext;

// The display object for a DefineText or DefineEditText the timeline
// places; null for any other character.
[[nodiscard]] std::unique_ptr<DisplayObject> makeTextObject(MovieContext& context, const swf::Character& character,
                                                            std::int32_t depth, const Placement& placement,
                                                            MovieClip* parent);

} // namespace vdn::core
