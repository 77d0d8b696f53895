#pragma once

#include "engine/core/StyleRules.h"

namespace vdn::avm1 {

class Object;
class Vm;

// The rules of a style sheet a script gave a field: each style its
// setStyle or parseCSS holds, turned into a format as transform turns it.
// Any other object has none.
[[nodiscard]] core::StyleRules styleRulesOf(Vm& vm, Object* sheet);

} // namespace vdn::avm1
