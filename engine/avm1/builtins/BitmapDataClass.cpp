// flash.display.BitmapData: pixels scripts draw and read.
#include "engine/avm1/Builtins.h"
#include "engine/avm1/Vm.h"

namespace vdn::avm1 {

void installBitmapDataClass(Vm&)
{
}

} // namespace vdn::avm1
