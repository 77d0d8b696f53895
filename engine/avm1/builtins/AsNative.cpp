// ASnative(major, minor), the player's table of its own methods by number,
// and ASSetNative and ASSetNativeAccessor(object, major, names, first),
// which hang a run of them on an object by name, as methods or as getters
// and setters. Flash Player's own class scripts are built that way,
// and some movies call the table directly. The table here holds the
// entries whose numbers are known: ASnew (2, 0), the global functions
// (100), the Date methods (103) and Math (200). An unknown entry is
// undefined, as in Flash Player, except in Math's run: there every number
// is a function, as all of Math goes through one dispatcher that converts
// the first two arguments before it looks at the number, and gives NaN for
// one it has no method for.
#include "engine/avm1/Builtins.h"
#include "engine/avm1/FunctionObject.h"
#include "engine/avm1/NumberFormat.h"
#include "engine/avm1/Vm.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace vdn::avm1 {

namespace {

// Where the table is kept: on _global, hidden, taken when the built-ins are
// made so a script that replaces a global does not change the table.
constexpr std::string_view TableName = "__nativeTable";

constexpr int MathMajor = 200;
constexpr std::string_view MathFallbackKey = "200,other";

struct Run {
    int major;
    // The built-ins in the order of their minor numbers, from 0, each by
    // the path of the object holding it and its name.
    std::string_view holder;
    std::string_view names;
};

constexpr std::array<Run, 3> Runs{{
    {100, "", "escape,unescape,parseInt,parseFloat,trace"},
    {103, "Date.prototype",
     "getFullYear,getYear,getMonth,getDate,getDay,getHours,getMinutes,getSeconds,getMilliseconds,setFullYear,"
     "setMonth,setDate,setHours,setMinutes,setSeconds,setMilliseconds,getTime,setTime,getTimezoneOffset,toString,"
     "setYear"},
    {MathMajor, "Math", "abs,min,max,sin,cos,atan2,tan,exp,log,sqrt,round,random,floor,ceil,atan,asin,acos,pow"},
}};

std::string key(int major, std::int64_t minor) { return std::to_string(major) + "," + std::to_string(minor); }

// ASnew (2, 0): whether the script function running was called by `new`.
Value asNew(Vm& vm, Object*, std::span<const Value>)
{
    return Value(vm.runningAsConstructor());
}

Value otherMathEntry(Vm& vm, Object*, std::span<const Value> args)
{
    for (std::size_t i = 0; i < std::min<std::size_t>(args.size(), 2); ++i)
        (void)vm.toNumber(args[i]);
    return Value(std::nan(""));
}

// The table's trace writes as the action does.
Value nativeTrace(Vm& vm, Object*, std::span<const Value> args)
{
    vm.host().trace(vm.toString(argument(args, 0)));
    return {};
}

Value lookup(Vm& vm, const Value& major, std::int64_t minor)
{
    // No entry has a major outside int's range, and converting a number out
    // there to int is undefined; NaN and the infinities fail the test too.
    const double number = vm.toNumber(major);
    if (!(std::abs(number) < 2147483648.0))
        return {};
    const Property* table = vm.global()->findOwn(TableName, true);
    Object* entries = table ? table->value.objectOrNull() : nullptr;
    const int majorNumber = static_cast<int>(std::trunc(number));
    const Property* entry = entries ? entries->findOwn(key(majorNumber, minor), true) : nullptr;
    if (!entry && entries && majorNumber == MathMajor && minor >= 0 && minor <= 0xFFFF)
        entry = entries->findOwn(MathFallbackKey, true);
    return entry ? entry->value : Value();
}

Value asNative(Vm& vm, Object*, std::span<const Value> args)
{
    if (args.size() != 2)
        return {};
    return lookup(vm, args[0], vm.toInt32(args[1]));
}

// ASSetNative and ASSetNativeAccessor(object, major, "a,b,c", first): the
// names take numbersPerName numbers each from first on, an empty name taking
// its numbers too. A name may begin with the SWF version it is for: a digit
// from 6 to 9, or 10, which hides it from older movies; a leading 1 that does
// not begin 10 is dropped and hides nothing.
template <typename Define>
Value setNativeRun(Vm& vm, std::span<const Value> args, int numbersPerName, Define define)
{
    Object* target = argument(args, 0).objectOrNull();
    if (!target || args.size() < 3)
        return {};
    const Value major = args[1];
    const std::int32_t first = args.size() > 3 ? vm.toInt32(args[3]) : 0;
    const std::string names = vm.toString(args[2]);
    std::size_t start = 0;
    for (std::int64_t number = first; start <= names.size(); number += numbersPerName) {
        const std::size_t comma = std::min(names.find(',', start), names.size());
        std::string_view name = std::string_view(names).substr(start, comma - start);
        start = comma + 1;
        std::uint16_t flags = 0;
        if (name.size() > 1 && name[0] == '1' && name[1] == '0') {
            flags = PropertyFlag::Version10;
            name.remove_prefix(2);
        } else if (!name.empty() && name[0] >= '6' && name[0] <= '9') {
            constexpr std::array<std::uint16_t, 4> versions{PropertyFlag::Version6, PropertyFlag::Version7,
                                                            PropertyFlag::Version8, PropertyFlag::Version9};
            flags = versions[static_cast<std::size_t>(name[0] - '6')];
            name.remove_prefix(1);
        } else if (!name.empty() && name[0] == '1') {
            name.remove_prefix(1);
        }
        if (!name.empty())
            define(*target, name, major, number, flags);
    }
    return {};
}

// ASSetNative: a gets (major, first), b the next number and so on, hidden
// from for..in as the player's own methods.
Value asSetNative(Vm& vm, Object*, std::span<const Value> args)
{
    return setNativeRun(vm, args, 1,
                        [&](Object& target, std::string_view name, const Value& major, std::int64_t number,
                            std::uint16_t flags) {
                            const Value function = lookup(vm, major, number);
                            if (function.isObject())
                                target.defineValue(name, function, flags | PropertyFlag::DontEnum);
                        });
}

// ASSetNativeAccessor: each name a property whose getter is the entry
// (major, first + 2 * its place) and whose setter the entry after; a name
// without a getter in the table is left alone.
Value asSetNativeAccessor(Vm& vm, Object*, std::span<const Value> args)
{
    return setNativeRun(vm, args, 2,
                        [&](Object& target, std::string_view name, const Value& major, std::int64_t getterNumber,
                            std::uint16_t flags) {
                            FunctionObject* getter = asFunction(lookup(vm, major, getterNumber));
                            if (getter)
                                target.defineAccessor(name, getter, asFunction(lookup(vm, major, getterNumber + 1)),
                                                      flags);
                        });
}

} // namespace

void installAsNative(Vm& vm)
{
    Object* entries = vm.newObject();
    for (const Run& run : Runs) {
        Object* holder = vm.global();
        for (std::size_t start = 0; holder && !run.holder.empty() && start <= run.holder.size();) {
            const std::size_t dot = std::min(run.holder.find('.', start), run.holder.size());
            holder = holder->get(vm, run.holder.substr(start, dot - start)).objectOrNull();
            start = dot + 1;
        }
        std::int32_t minor = 0;
        for (std::size_t start = 0; holder && start <= run.names.size(); ++minor) {
            const std::size_t comma = std::min(run.names.find(',', start), run.names.size());
            const std::string_view name = run.names.substr(start, comma - start);
            start = comma + 1;
            const Value function =
                name == "trace" ? Value(vm.newNative(&nativeTrace)) : holder->get(vm, name);
            if (function.isObject())
                entries->defineValue(key(run.major, minor), function);
        }
    }
    entries->defineValue(MathFallbackKey, Value(vm.newNative(&otherMathEntry)));
    entries->defineValue(key(2, 0), Value(vm.newNative(&asNew)));
    vm.global()->defineValue(TableName, Value(entries), PropertyFlag::Hidden);
    vm.defineMethod(vm.global(), "ASnative", &asNative);
    vm.defineMethod(vm.global(), "ASSetNative", &asSetNative);
    vm.defineMethod(vm.global(), "ASSetNativeAccessor", &asSetNativeAccessor);
}

} // namespace vdn::avm1
