#include "engine/avm1/SecuritySandbox.h"

#include "engine/avm1/Vm.h"

namespace vdn::avm1 {

void defineSandboxType(Vm& vm, core::SandboxType sandbox)
{
    for (Object* global : vm.globals()) {
        Object* system = global->get(vm, "System").objectOrNull();
        Object* security = system ? system->get(vm, "security").objectOrNull() : nullptr;
        if (security)
            security->defineValue("sandboxType", Value(core::sandboxTypeName(sandbox)),
                                  PropertyFlag::DontDelete | PropertyFlag::ReadOnly);
    }
}

} // namespace vdn::avm1
