// LoadVars: name=value pairs sent and loaded.
#include "engine/avm1/Builtins.h"
#include "engine/avm1/Vm.h"

namespace vdn::avm1 {

void installLoadVarsClass(Vm&)
{
}

} // namespace vdn::avm1
