// SharedObject: data a movie keeps between runs.
#include "engine/avm1/Builtins.h"
#include "engine/avm1/Vm.h"

namespace vdn::avm1 {

void installSharedObjectClass(Vm&)
{
}

} // namespace vdn::avm1
