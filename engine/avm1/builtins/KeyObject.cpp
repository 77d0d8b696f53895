// Key: which keys are down, the last one pressed, and listeners.
#include "engine/avm1/Builtins.h"
#include "engine/avm1/FunctionObject.h"
#include "engine/avm1/Vm.h"

#include <array>
#include <utility>

namespace vdn::avm1 {

namespace {

Value isDown(Vm& vm, Object*, std::span<const Value> args)
{
    const std::int32_t code = vm.toInt32(argument(args, 0));
    return Value(code >= 0 && code < 256 && vm.input().keysDown[static_cast<std::size_t>(code)]);
}

Value isToggled(Vm& vm, Object*, std::span<const Value> args)
{
    const std::int32_t code = vm.toInt32(argument(args, 0));
    return Value(code >= 0 && code < 256 && vm.input().keysToggled[static_cast<std::size_t>(code)]);
}

Value getCode(Vm& vm, Object*, std::span<const Value>)
{
    return Value(vm.input().lastKeyCode);
}

Value getAscii(Vm& vm, Object*, std::span<const Value>)
{
    return Value(vm.input().lastAscii);
}

// isAccessible(): whether movies of other domains may read the last key.
// Every movie here plays alone, so nothing keeps it from them.
Value isAccessible(Vm&, Object*, std::span<const Value>)
{
    return Value(true);
}

} // namespace

void installKeyObject(Vm& vm)
{
    Object* key = vm.newObject();
    vm.global()->defineValue("Key", Value(key), PropertyFlag::DontEnum);
    vm.makeBroadcaster(key);
    vm.defineMethod(key, "isDown", &isDown);
    vm.defineMethod(key, "isToggled", &isToggled);
    vm.defineMethod(key, "getCode", &getCode);
    vm.defineMethod(key, "getAscii", &getAscii);
    vm.defineMethod(key, "isAccessible", &isAccessible);
    static constexpr std::array<std::pair<std::string_view, int>, 19> codes{{
        {"ALT", 18},    {"BACKSPACE", 8}, {"CAPSLOCK", 20}, {"CONTROL", 17}, {"DELETEKEY", 46},
        {"DOWN", 40},   {"END", 35},      {"ENTER", 13},    {"ESCAPE", 27},  {"HOME", 36},
        {"INSERT", 45}, {"LEFT", 37},     {"PGDN", 34},     {"PGUP", 33},    {"RIGHT", 39},
        {"SHIFT", 16},  {"SPACE", 32},    {"TAB", 9},       {"UP", 38},
    }};
    for (const auto& [name, code] : codes)
        key->defineValue(name, Value(code), PropertyFlag::Hidden | PropertyFlag::ReadOnly);
}

} // namespace vdn::avm1
