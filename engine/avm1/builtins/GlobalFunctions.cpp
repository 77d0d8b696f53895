// The functions of the global object: ASSetPropFlags, the timers, getTimer,
// number parsing, escape and unescape.
#include "engine/avm1/ArrayObject.h"
#include "engine/avm1/Builtins.h"
#include "engine/avm1/FunctionObject.h"
#include "engine/avm1/NumberFormat.h"
#include "engine/avm1/UrlEncoding.h"
#include "engine/avm1/Vm.h"

#include <cmath>

namespace vdn::avm1 {

namespace {

// ASSetPropFlags(object, names, set, clear): names is a comma list, an
// array, or null for every property the object has.
Value asSetPropFlags(Vm& vm, Object*, std::span<const Value> args)
{
    Object* object = argument(args, 0).objectOrNull();
    if (!object)
        return {};
    const auto setBits = static_cast<std::uint16_t>(vm.toInt32(argument(args, 2)));
    const auto clearBits = static_cast<std::uint16_t>(vm.toInt32(argument(args, 3)));
    auto changed = [&](std::uint16_t flags) { return static_cast<std::uint16_t>((flags & ~clearBits) | setBits); };
    auto apply = [&](Property& property) { property.flags = changed(property.flags); };
    const Value& names = argument(args, 1);
    if (names.isNull()) {
        for (Property& property : object->ownProperties())
            if (!property.removed)
                apply(property);
        object->setPrototypeFlags(changed(object->prototypeFlags()));
        return {};
    }
    std::vector<std::string> list;
    if (auto* array = dynamic_cast<ArrayObject*>(names.objectOrNull())) {
        for (const Value& name : array->elements())
            list.push_back(vm.toString(name));
    } else {
        const std::string text = vm.toString(names);
        std::size_t start = 0;
        while (start <= text.size()) {
            const std::size_t comma = std::min(text.find(',', start), text.size());
            list.push_back(text.substr(start, comma - start));
            start = comma + 1;
        }
    }
    for (const std::string& name : list) {
        if (Object::namesPrototype(name, vm.caseSensitive()))
            object->setPrototypeFlags(changed(object->prototypeFlags()));
        else if (Property* property = object->findOwn(name, vm.caseSensitive()))
            apply(*property);
    }
    return {};
}

// setInterval(function, ms, args...) or setInterval(object, "method", ms, args...).
Value addTimer(Vm& vm, std::span<const Value> args, bool repeating)
{
    IntervalTimers::Timer timer;
    timer.repeating = repeating;
    std::size_t next = 0;
    if (asFunction(argument(args, 0))) {
        timer.callee = args[0];
        next = 1;
    } else if (argument(args, 0).isObject() && args.size() >= 2) {
        timer.callee = args[0];
        timer.methodName = vm.toString(args[1]);
        next = 2;
    } else {
        return {};
    }
    if (args.size() <= next || args[next].isUndefined())
        return {};
    timer.intervalMs = vm.toNumber(args[next]);
    if (std::isnan(timer.intervalMs))
        timer.intervalMs = 0;
    timer.arguments.assign(args.begin() + static_cast<std::ptrdiff_t>(next) + 1, args.end());
    return Value(vm.timers().add(std::move(timer), vm.host().elapsedMilliseconds()));
}

Value setInterval(Vm& vm, Object*, std::span<const Value> args)
{
    return addTimer(vm, args, true);
}

Value setTimeout(Vm& vm, Object*, std::span<const Value> args)
{
    return addTimer(vm, args, false);
}

Value clearInterval(Vm& vm, Object*, std::span<const Value> args)
{
    vm.timers().remove(vm.toInt32(argument(args, 0)));
    return {};
}

Value getTimer(Vm& vm, Object*, std::span<const Value>)
{
    return Value(std::floor(vm.host().elapsedMilliseconds()));
}

Value parseInt(Vm& vm, Object*, std::span<const Value> args)
{
    if (args.empty())
        return {};
    // Only a missing radix means "guess from the text"; a radix given
    // outright, even undefined or 0, must be from 2 to 36.
    const int radix = args.size() < 2 ? 0 : vm.toInt32(args[1]);
    if (args.size() >= 2 && (radix < 2 || radix > 36))
        return Value(std::nan(""));
    return Value(parseIntString(vm.toString(argument(args, 0)), radix));
}

Value parseFloat(Vm& vm, Object*, std::span<const Value> args)
{
    if (args.empty())
        return {};
    return Value(parseFloatString(vm.toString(argument(args, 0))));
}

// isNaN and isFinite read a missing argument as NaN; one that is given
// converts by the version's rule, so undefined is 0 before SWF 7.
double numberOrNaN(Vm& vm, std::span<const Value> args)
{
    return args.empty() ? std::nan("") : vm.toNumber(args[0]);
}

Value isNaN(Vm& vm, Object*, std::span<const Value> args)
{
    return Value(std::isnan(numberOrNaN(vm, args)));
}

Value isFinite(Vm& vm, Object*, std::span<const Value> args)
{
    return Value(std::isfinite(numberOrNaN(vm, args)));
}

Value escape(Vm& vm, Object*, std::span<const Value> args)
{
    return Value(urlEscape(vm.toString(argument(args, 0))));
}

Value unescape(Vm& vm, Object*, std::span<const Value> args)
{
    if (args.empty())
        return {};
    return Value(urlUnescape(vm.toString(args[0])));
}

Value getVersion(Vm& vm, Object*, std::span<const Value>)
{
    return Value(vm.playerVersionString());
}

Value ignored(Vm&, Object*, std::span<const Value>)
{
    return {};
}

} // namespace

void installGlobalFunctions(Vm& vm)
{
    Object* global = vm.global();
    vm.defineMethod(global, "ASSetPropFlags", &asSetPropFlags);
    vm.defineMethod(global, "setInterval", &setInterval);
    vm.defineMethod(global, "setTimeout", &setTimeout);
    vm.defineMethod(global, "clearInterval", &clearInterval);
    vm.defineMethod(global, "clearTimeout", &clearInterval);
    vm.defineMethod(global, "getTimer", &getTimer);
    vm.defineMethod(global, "parseInt", &parseInt);
    vm.defineMethod(global, "parseFloat", &parseFloat);
    vm.defineMethod(global, "isNaN", &isNaN);
    vm.defineMethod(global, "isFinite", &isFinite);
    vm.defineMethod(global, "escape", &escape);
    vm.defineMethod(global, "unescape", &unescape);
    vm.defineMethod(global, "getVersion", &getVersion);
    vm.defineMethod(global, "updateAfterEvent", &ignored);
    // SWF 4 movies have no such globals: there they read undefined.
    global->defineValue("NaN", Value(std::nan("")), PropertyFlag::Hidden | PropertyFlag::Version5);
    global->defineValue("Infinity", Value(HUGE_VAL), PropertyFlag::Hidden | PropertyFlag::Version5);
    // The player's own start-up script names its objects through a
    // variable o and ends by setting it to null, not by deleting it: every
    // movie finds a plain _global.o that is null.
    global->defineValue("o", Value::null());
}

} // namespace vdn::avm1
