// flash.geom: Point, Rectangle, Matrix, ColorTransform and Transform.
#include "engine/avm1/Builtins.h"
#include "engine/avm1/Vm.h"

namespace vdn::avm1 {

void installGeometryClasses(Vm&)
{
}

} // namespace vdn::avm1
