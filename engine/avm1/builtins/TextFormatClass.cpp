// TextFormat: character and paragraph formats of text fields.
#include "engine/avm1/Builtins.h"
#include "engine/avm1/Vm.h"

namespace vdn::avm1 {

void installTextFormatClass(Vm&)
{
}

} // namespace vdn::avm1
