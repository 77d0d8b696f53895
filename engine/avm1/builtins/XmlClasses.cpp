// XMLNode and XML: the document tree, its parser and its loading.
#include "engine/avm1/Builtins.h"
#include "engine/avm1/Vm.h"

namespace vdn::avm1 {

void installXmlClasses(Vm&)
{
}

} // namespace vdn::avm1
