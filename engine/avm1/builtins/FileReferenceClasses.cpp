// flash.net.FileReference and FileReferenceList.
#include "engine/avm1/Builtins.h"
#include "engine/avm1/Vm.h"

namespace vdn::avm1 {

void installFileReferenceClasses(Vm&)
{
}

} // namespace vdn::avm1
