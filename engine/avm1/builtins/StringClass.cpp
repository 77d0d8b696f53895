// String: the methods count characters, not bytes (strings are UTF-8 here).
#include "engine/avm1/ArrayObject.h"
#include "engine/avm1/Builtins.h"
#include "engine/avm1/CaseTable.h"
#include "engine/avm1/FunctionObject.h"
#include "engine/avm1/PrimitiveObject.h"
#include "engine/avm1/SizeLimits.h"
#include "engine/avm1/Utf8.h"
#include "engine/avm1/VersionRules.h"
#include "engine/avm1/Vm.h"

#include <algorithm>
#include <cmath>

namespace vdn::avm1 {

namespace {

std::string textOf(Vm& vm, Object* self)
{
    if (auto* wrapper = nativeAs<PrimitiveObject>(self); wrapper && wrapper->primitiveValue().isString())
        return wrapper->primitiveValue().asString();
    return self ? vm.toString(Value(self)) : std::string();
}

using Characters = std::vector<std::uint32_t>;

std::string join(const Characters& characters, std::size_t begin, std::size_t end)
{
    return encodeUtf8(characters, begin, end);
}

Value stringCall(Vm& vm, Object*, std::span<const Value> args)
{
    return Value(args.empty() ? std::string() : vm.toString(args[0]));
}

Value stringConstruct(Vm& vm, Object* self, std::span<const Value> args)
{
    if (auto* wrapper = nativeAs<PrimitiveObject>(self))
        wrapper->setPrimitiveValue(Value(args.empty() ? std::string() : vm.toString(args[0])));
    return Value(self);
}

Value stringValueOf(Vm& vm, Object* self, std::span<const Value>)
{
    if (auto* wrapper = nativeAs<PrimitiveObject>(self); wrapper && wrapper->primitiveValue().isString())
        return wrapper->primitiveValue();
    return Value(textOf(vm, self));
}

// An index argument: NaN and undefined are 0, and it wraps at 32 bits
// (charAt(4294967297) is charAt(1)).
double indexArgument(Vm& vm, const Value& value)
{
    return vm.toInt32(value);
}

Value charAt(Vm& vm, Object* self, std::span<const Value> args)
{
    const Characters characters = decodeUtf8(textOf(vm, self));
    const double index = indexArgument(vm, argument(args, 0));
    if (index < 0 || index >= static_cast<double>(characters.size()))
        return Value("");
    const auto i = static_cast<std::size_t>(index);
    return Value(join(characters, i, i + 1));
}

Value charCodeAt(Vm& vm, Object* self, std::span<const Value> args)
{
    const Characters characters = decodeUtf8(textOf(vm, self));
    const double index = indexArgument(vm, argument(args, 0));
    if (index >= static_cast<double>(characters.size()) && versionRules::swf5StringRules(vm.swfVersion()))
        return Value(0);
    if (index < 0 || index >= static_cast<double>(characters.size()))
        return Value(std::nan(""));
    return Value(static_cast<double>(characters[static_cast<std::size_t>(index)]));
}

Value stringConcat(Vm& vm, Object* self, std::span<const Value> args)
{
    std::string out = textOf(vm, self);
    for (const Value& value : args)
        out = joinedStrings(std::move(out), vm.toString(value));
    return Value(std::move(out));
}

Value fromCharCode(Vm& vm, Object*, std::span<const Value> args)
{
    Characters units;
    for (const Value& value : args) {
        const auto code = static_cast<std::uint32_t>(vm.toInt32(value)) & 0xFFFF;
        // The player's strings end at a NUL: nothing after it is kept.
        if (code == 0)
            break;
        units.push_back(code);
    }
    return Value(join(units, 0, units.size()));
}

std::size_t find(const Characters& haystack, const Characters& needle, std::size_t from)
{
    if (needle.size() > haystack.size())
        return std::string::npos;
    for (std::size_t i = from; i + needle.size() <= haystack.size(); ++i)
        if (std::equal(needle.begin(), needle.end(), haystack.begin() + static_cast<std::ptrdiff_t>(i)))
            return i;
    return std::string::npos;
}

// The start position wraps at 32 bits, as the index arguments do.
Value indexOf(Vm& vm, Object* self, std::span<const Value> args)
{
    if (args.empty())
        return {};
    const Characters text = decodeUtf8(textOf(vm, self));
    const Characters needle = decodeUtf8(vm.toString(args[0]));
    const double start = std::max(0.0, indexArgument(vm, argument(args, 1)));
    if (start > static_cast<double>(text.size()))
        return Value(-1);
    const std::size_t found = find(text, needle, static_cast<std::size_t>(start));
    return Value(found == std::string::npos ? -1.0 : static_cast<double>(found));
}

Value lastIndexOf(Vm& vm, Object* self, std::span<const Value> args)
{
    if (args.empty())
        return {};
    const Characters text = decodeUtf8(textOf(vm, self));
    const Characters needle = decodeUtf8(vm.toString(args[0]));
    double start = static_cast<double>(text.size());
    if (args.size() > 1 && !args[1].isUndefined())
        start = indexArgument(vm, args[1]);
    if (start < 0 || needle.size() > text.size())
        return Value(-1);
    std::size_t i = std::min(static_cast<std::size_t>(start), text.size() - needle.size());
    for (;; --i) {
        if (std::equal(needle.begin(), needle.end(), text.begin() + static_cast<std::ptrdiff_t>(i)))
            return Value(static_cast<double>(i));
        if (i == 0)
            break;
    }
    return Value(-1);
}

// slice, substring and substr with no argument give undefined; their
// positions wrap at 32 bits as the other index arguments do.
// slice: negative positions count from the end.
Value stringSlice(Vm& vm, Object* self, std::span<const Value> args)
{
    if (args.empty())
        return {};
    const Characters text = decodeUtf8(textOf(vm, self));
    const auto size = static_cast<double>(text.size());
    auto position = [&](const Value& value, double fallback) {
        if (value.isUndefined())
            return fallback;
        double p = indexArgument(vm, value);
        if (p < 0)
            p += size;
        return std::clamp(p, 0.0, size);
    };
    const double begin = position(argument(args, 0), 0);
    const double end = position(argument(args, 1), size);
    if (begin >= end)
        return Value("");
    return Value(join(text, static_cast<std::size_t>(begin), static_cast<std::size_t>(end)));
}

// substring: negatives are 0 and the two ends may come in either order.
Value substring(Vm& vm, Object* self, std::span<const Value> args)
{
    if (args.empty())
        return {};
    const Characters text = decodeUtf8(textOf(vm, self));
    const auto size = static_cast<double>(text.size());
    double begin = std::clamp(indexArgument(vm, argument(args, 0)), 0.0, size);
    double end = argument(args, 1).isUndefined() ? size : std::clamp(indexArgument(vm, args[1]), 0.0, size);
    if (begin > end)
        std::swap(begin, end);
    return Value(join(text, static_cast<std::size_t>(begin), static_cast<std::size_t>(end)));
}

// substr: a negative start counts from the end. A negative length counts
// from the end too, and gives nothing when that reaches past the last
// character.
Value substr(Vm& vm, Object* self, std::span<const Value> args)
{
    if (args.empty())
        return {};
    const Characters text = decodeUtf8(textOf(vm, self));
    const auto size = static_cast<double>(text.size());
    double begin = indexArgument(vm, argument(args, 0));
    if (begin < 0)
        begin = std::max(0.0, begin + size);
    begin = std::min(begin, size);
    double length = argument(args, 1).isUndefined() ? size - begin : indexArgument(vm, args[1]);
    if (length < 0) {
        length += size;
        if (begin + length >= size)
            return Value("");
    }
    const double end = std::min(size, begin + length);
    if (end <= begin)
        return Value("");
    return Value(join(text, static_cast<std::size_t>(begin), static_cast<std::size_t>(end)));
}

Value split(Vm& vm, Object* self, std::span<const Value> args)
{
    const std::string text = textOf(vm, self);
    ArrayObject* result = vm.newArray();
    double limit = 4294967295.0;
    if (args.size() > 1 && !args[1].isUndefined())
        limit = vm.toInteger(args[1]);
    const bool swf5 = versionRules::swf5StringRules(vm.swfVersion());
    if (argument(args, 0).isUndefined() && !swf5) {
        result->push(Value(text));
        return Value(result);
    }
    const std::string separator = argument(args, 0).isUndefined() ? std::string(",") : vm.toString(args[0]);
    if (separator.empty() && swf5) {
        result->push(Value(text));
        return Value(result);
    }
    if (separator.empty()) {
        const Characters characters = decodeUtf8(text);
        for (std::size_t i = 0; i < characters.size() && static_cast<double>(i) < limit; ++i)
            result->push(Value(join(characters, i, i + 1)));
        return Value(result);
    }
    std::size_t start = 0;
    while (static_cast<double>(result->length()) < limit) {
        const std::size_t found = text.find(separator, start);
        if (found == std::string::npos) {
            result->push(Value(text.substr(start)));
            break;
        }
        result->push(Value(text.substr(start, found - start)));
        start = found + separator.size();
    }
    return Value(result);
}

Value toLowerCase(Vm& vm, Object* self, std::span<const Value>)
{
    Characters text = decodeUtf8(textOf(vm, self));
    std::transform(text.begin(), text.end(), text.begin(), &lowerCaseOf);
    return Value(join(text, 0, text.size()));
}

Value toUpperCase(Vm& vm, Object* self, std::span<const Value>)
{
    Characters text = decodeUtf8(textOf(vm, self));
    std::transform(text.begin(), text.end(), text.begin(), &upperCaseOf);
    return Value(join(text, 0, text.size()));
}

} // namespace

void installStringClass(Vm& vm)
{
    auto* prototype = vm.heap().make<PrimitiveObject>(vm.prototypes().object, Value(""));
    vm.prototypes().string = prototype;
    FunctionObject* constructor =
        vm.defineClass("String", prototype, &stringCall, &stringConstruct, [](Vm& v, Object* proto) -> Object* {
            return v.heap().make<PrimitiveObject>(proto, Value(""));
        });
    vm.defineMethod(constructor, "fromCharCode", &fromCharCode);
    vm.defineMethod(prototype, "valueOf", &stringValueOf);
    vm.defineMethod(prototype, "toString", &stringValueOf);
    vm.defineMethod(prototype, "charAt", &charAt);
    vm.defineMethod(prototype, "charCodeAt", &charCodeAt);
    vm.defineMethod(prototype, "concat", &stringConcat);
    vm.defineMethod(prototype, "indexOf", &indexOf);
    vm.defineMethod(prototype, "lastIndexOf", &lastIndexOf);
    vm.defineMethod(prototype, "slice", &stringSlice);
    vm.defineMethod(prototype, "substring", &substring);
    vm.defineMethod(prototype, "substr", &substr);
    vm.defineMethod(prototype, "split", &split);
    vm.defineMethod(prototype, "toLowerCase", &toLowerCase);
    vm.defineMethod(prototype, "toUpperCase", &toUpperCase);
}

} // namespace vdn::avm1
