// TextField: the script side of edit text fields, and createTextField on clips.
#include "engine/avm1/Builtins.h"
#include "engine/avm1/Vm.h"

namespace vdn::avm1 {

void installTextFieldClass(Vm&)
{
}

} // namespace vdn::avm1
