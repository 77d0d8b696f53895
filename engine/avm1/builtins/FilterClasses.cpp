// flash.filters: the bitmap filters scripts put on clips.
#include "engine/avm1/Builtins.h"
#include "engine/avm1/Vm.h"

namespace vdn::avm1 {

void installFilterClasses(Vm&)
{
}

} // namespace vdn::avm1
