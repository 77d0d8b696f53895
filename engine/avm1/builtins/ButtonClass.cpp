// Button: the script object of buttons placed on timelines.
#include "engine/avm1/Builtins.h"
#include "engine/avm1/Vm.h"

namespace vdn::avm1 {

void installButtonClass(Vm&)
{
}

} // namespace vdn::avm1
