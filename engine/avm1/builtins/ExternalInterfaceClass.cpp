// flash.external.ExternalInterface: no container to talk to.
#include "engine/avm1/Builtins.h"
#include "engine/avm1/Vm.h"

namespace vdn::avm1 {

void installExternalInterfaceClass(Vm&)
{
}

} // namespace vdn::avm1
