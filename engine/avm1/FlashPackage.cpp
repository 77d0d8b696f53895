#include "engine/avm1/FlashPackage.h"

#include "engine/avm1/Object.h"
#include "engine/avm1/Vm.h"

namespace vdn::avm1 {

namespace {

constexpr std::uint16_t PackageFlags = PropertyFlag::DontEnum | PropertyFlag::Version8;

} // namespace

Object* flashPackage(Vm& vm, std::string_view path)
{
    Object* holder = vm.global();
    while (!path.empty()) {
        const std::size_t dot = path.find('.');
        const std::string_view name = path.substr(0, dot);
        Property* existing = holder->findOwn(name, true);
        Object* next = existing ? existing->value.objectOrNull() : nullptr;
        if (!next) {
            next = vm.newObject();
            holder->defineValue(name, Value(next), PackageFlags);
        }
        holder = next;
        path = dot == std::string_view::npos ? std::string_view{} : path.substr(dot + 1);
    }
    return holder;
}

void definePackageClass(Vm& vm, std::string_view packagePath, std::string_view name, Object* constructor)
{
    flashPackage(vm, packagePath)->defineValue(name, Value(constructor), PackageFlags);
}

Object* packageClass(Vm& vm, std::string_view path)
{
    Object* holder = vm.global();
    while (holder) {
        const std::size_t dot = path.find('.');
        Value next = holder->get(vm, path.substr(0, dot));
        if (dot == std::string_view::npos)
            return next.objectOrNull();
        holder = next.objectOrNull();
        path = path.substr(dot + 1);
    }
    return nullptr;
}

} // namespace vdn::avm1
