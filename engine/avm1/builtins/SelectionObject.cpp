// Selection: the keyboard focus and the text selection.
#include "engine/avm1/Builtins.h"
#include "engine/avm1/Vm.h"

namespace vdn::avm1 {

void installSelectionObject(Vm&)
{
}

} // namespace vdn::avm1
