#pragma once

#include "engine/avm1/Name.h"
#include "engine/avm1/Value.h"
#include "engine/avm1/Vm.h"

namespace vdn::avm1 {

// The name a value taken from the stack stands for (a variable, member or
// function name). Names are nearly always string values, mostly constants
// interned already; any other value is converted as toString does.
[[nodiscard]] inline Name nameOf(Vm& vm, const Value& value)
{
    return value.isString() ? Name::of(value) : Name::of(Value(vm.toString(value)));
}

} // namespace vdn::avm1
