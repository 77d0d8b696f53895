#include "engine/avm1/ClassRegistry.h"

#include "engine/avm1/FunctionObject.h"
#include "engine/avm1/Object.h"
#include "engine/avm1/Vm.h"

namespace vdn::avm1 {

namespace {

// Each kind's links live in a hidden object on _global, which keeps them
// alive as long as the movie runs.
std::string_view registryName(bool caseSensitive)
{
    return caseSensitive ? "__registeredClasses7" : "__registeredClasses";
}

Object* registry(Vm& vm, bool caseSensitive)
{
    const Property* found = vm.global()->findOwn(registryName(caseSensitive), true);
    return found ? found->value.objectOrNull() : nullptr;
}

} // namespace

void linkClass(Vm& vm, std::string_view linkageName, const Value& linkedClass)
{
    Object* links = registry(vm, vm.caseSensitive());
    if (!links) {
        links = vm.heap().make<Object>(nullptr);
        vm.global()->defineValue(registryName(vm.caseSensitive()), Value(links), PropertyFlag::Hidden);
    }
    // An entry made under another spelling of the name is the same entry
    // where case does not count.
    if (Property* entry = links->findOwn(linkageName, vm.caseSensitive()); entry && !entry->removed)
        entry->value = linkedClass;
    else
        links->defineValue(linkageName, linkedClass);
}

FunctionObject* linkedClass(Vm& vm, std::string_view linkageName, bool caseSensitive)
{
    Object* links = registry(vm, caseSensitive);
    const Property* linked = links ? links->findOwn(linkageName, caseSensitive) : nullptr;
    return linked && !linked->removed && !linked->isAccessor() ? asFunction(linked->value) : nullptr;
}

std::string linkageNameOf(Vm& vm, const Value& linkedClass)
{
    Object* links = registry(vm, vm.caseSensitive());
    if (!links)
        return {};
    // A class linked under several names goes by the last of them.
    std::string name;
    for (const Property& entry : links->ownProperties())
        if (!entry.removed && entry.value.identical(linkedClass))
            name = entry.name.text();
    return name;
}

} // namespace vdn::avm1
