// Array and its methods. The methods work on any object with a length, as
// Flash Player's do; real arrays take the direct path.
#include "engine/avm1/ArrayObject.h"
#include "engine/avm1/Builtins.h"
#include "engine/avm1/CaseInsensitive.h"
#include "engine/avm1/FunctionObject.h"
#include "engine/avm1/NumberFormat.h"
#include "engine/avm1/PlayerSort.h"
#include "engine/avm1/SizeLimits.h"
#include "engine/avm1/Vm.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace vdn::avm1 {

namespace {

namespace SortOption {
constexpr int CaseInsensitive = 1;
constexpr int Descending = 2;
constexpr int UniqueSort = 4;
constexpr int ReturnIndexedArray = 8;
constexpr int Numeric = 16;
} // namespace SortOption

constexpr double MaximumGenericLength = ArrayObject::MaximumElements;

std::vector<Value> elementsOf(Vm& vm, Object* self)
{
    if (!self)
        return {};
    if (auto* array = nativeAs<ArrayObject>(self))
        return array->elements();
    std::vector<Value> out;
    const double length = std::min(vm.toInteger(self->get(vm, "length")), MaximumGenericLength);
    for (double i = 0; i < length; ++i)
        out.push_back(ArrayObject::storedElement(*self, static_cast<std::int32_t>(i)));
    return out;
}

void storeElements(Vm& vm, Object* self, std::vector<Value> items)
{
    if (!self)
        return;
    if (auto* array = nativeAs<ArrayObject>(self)) {
        array->assign(items);
        return;
    }
    for (std::size_t i = 0; i < items.size(); ++i)
        self->set(vm, std::to_string(i), items[i]);
    self->set(vm, "length", Value(static_cast<double>(items.size())));
}

Value arrayConstruct(Vm& vm, Object* self, std::span<const Value> args)
{
    auto* array = nativeAs<ArrayObject>(self);
    if (!array)
        return Value(self);
    if (args.size() == 1 && args[0].isNumber())
        array->setLength(toInt32(args[0].asNumber()));
    else
        array->assign(std::vector<Value>(args.begin(), args.end()));
    return Value(array);
}

Value arrayCall(Vm& vm, Object*, std::span<const Value> args)
{
    ArrayObject* array = vm.newArray();
    return arrayConstruct(vm, array, args);
}

Value push(Vm& vm, Object* self, std::span<const Value> args)
{
    if (auto* array = nativeAs<ArrayObject>(self)) {
        for (const Value& value : args)
            array->push(value);
        return Value(static_cast<double>(array->length()));
    }
    std::vector<Value> items = elementsOf(vm, self);
    items.insert(items.end(), args.begin(), args.end());
    const double length = static_cast<double>(items.size());
    storeElements(vm, self, std::move(items));
    return Value(length);
}

Value pop(Vm& vm, Object* self, std::span<const Value>)
{
    if (auto* array = nativeAs<ArrayObject>(self)) {
        if (array->length() <= 0)
            return {};
        const Value last = array->element(array->length() - 1);
        array->setLength(array->length() - 1);
        return last;
    }
    std::vector<Value> items = elementsOf(vm, self);
    if (items.empty())
        return {};
    Value last = items.back();
    items.pop_back();
    storeElements(vm, self, std::move(items));
    return last;
}

// shift and unshift move each element by deleting it and writing it at its
// new place (a hole becomes an undefined element), which is the order a
// for..in loop sees afterwards.
Value shift(Vm& vm, Object* self, std::span<const Value>)
{
    if (auto* array = nativeAs<ArrayObject>(self)) {
        const std::int32_t length = std::min(array->length(), ArrayObject::MaximumElements);
        if (length <= 0)
            return {};
        const Value first = array->element(0);
        for (std::int32_t i = 1; i < length; ++i) {
            const Value value = array->element(i);
            array->removeElement(i - 1);
            array->setElement(i - 1, value);
        }
        array->removeElement(length - 1);
        array->setLength(length - 1);
        return first;
    }
    std::vector<Value> items = elementsOf(vm, self);
    if (items.empty())
        return {};
    Value first = items.front();
    items.erase(items.begin());
    storeElements(vm, self, std::move(items));
    return first;
}

Value unshift(Vm& vm, Object* self, std::span<const Value> args)
{
    if (auto* array = nativeAs<ArrayObject>(self)) {
        const std::int32_t length = std::clamp(array->length(), 0, ArrayObject::MaximumElements);
        const auto count = static_cast<std::int32_t>(args.size());
        for (std::int32_t i = length - 1; i >= 0; --i) {
            const Value value = array->element(i);
            array->removeElement(i);
            array->setElement(i + count, value);
        }
        for (std::int32_t i = 0; i < count; ++i)
            array->setElement(i, args[static_cast<std::size_t>(i)]);
        array->setLength(length + count);
        return Value(static_cast<double>(length + count));
    }
    std::vector<Value> items = elementsOf(vm, self);
    items.insert(items.begin(), args.begin(), args.end());
    const double length = static_cast<double>(items.size());
    storeElements(vm, self, std::move(items));
    return Value(length);
}

// A start or end index as slice and splice read it: negative counts from
// the end, and the result is clamped to the array.
std::size_t clampIndex(Vm& vm, const Value& value, std::size_t length, std::size_t fallback)
{
    if (value.isUndefined())
        return fallback;
    double index = vm.toInteger(value);
    if (index < 0)
        index += static_cast<double>(length);
    return static_cast<std::size_t>(std::clamp(index, 0.0, static_cast<double>(length)));
}

Value slice(Vm& vm, Object* self, std::span<const Value> args)
{
    const std::vector<Value> items = elementsOf(vm, self);
    const std::size_t begin = clampIndex(vm, argument(args, 0), items.size(), 0);
    const std::size_t end = clampIndex(vm, argument(args, 1), items.size(), items.size());
    if (begin >= end)
        return Value(vm.newArray());
    return Value(vm.newArray(std::vector<Value>(items.begin() + begin, items.begin() + end)));
}

Value splice(Vm& vm, Object* self, std::span<const Value> args)
{
    if (args.empty() || args[0].isUndefined())
        return {};
    std::vector<Value> items = elementsOf(vm, self);
    const std::size_t start = clampIndex(vm, args[0], items.size(), 0);
    std::size_t count = items.size() - start;
    // A count that is not a number (undefined, in movies where that makes
    // NaN) or is negative makes no change and returns nothing.
    if (args.size() > 1) {
        const double requested = vm.toNumber(args[1]);
        if (std::isnan(requested) || requested < 0)
            return {};
        count = static_cast<std::size_t>(std::min(std::trunc(requested), static_cast<double>(count)));
    }
    std::vector<Value> removed(items.begin() + start, items.begin() + start + count);
    items.erase(items.begin() + start, items.begin() + start + count);
    if (args.size() > 2)
        items.insert(items.begin() + start, args.begin() + 2, args.end());
    storeElements(vm, self, std::move(items));
    return Value(vm.newArray(std::move(removed)));
}

Value concat(Vm& vm, Object* self, std::span<const Value> args)
{
    std::vector<Value> items = elementsOf(vm, self);
    for (const Value& value : args) {
        if (auto* array = nativeAs<ArrayObject>(value)) {
            std::vector<Value> more = array->elements();
            items.insert(items.end(), more.begin(), more.end());
        } else {
            items.push_back(value);
        }
    }
    return Value(vm.newArray(std::move(items)));
}

std::string joinElements(Vm& vm, Object* self, std::string_view separator)
{
    std::string out;
    const std::vector<Value> items = elementsOf(vm, self);
    for (std::size_t i = 0; i < items.size(); ++i) {
        const std::string item = vm.toString(items[i]);
        checkStringSize(out.size() + separator.size() + item.size());
        if (i > 0)
            out += separator;
        out += item;
    }
    return out;
}

Value join(Vm& vm, Object* self, std::span<const Value> args)
{
    const std::string separator = argument(args, 0).isUndefined() ? "," : vm.toString(args[0]);
    return Value(joinElements(vm, self, separator));
}

Value arrayToString(Vm& vm, Object* self, std::span<const Value>)
{
    return Value(joinElements(vm, self, ","));
}

// Swaps the ends inwards; a hole swapped becomes an undefined element.
Value reverse(Vm& vm, Object* self, std::span<const Value>)
{
    if (auto* array = nativeAs<ArrayObject>(self)) {
        const std::int32_t length = std::min(array->length(), ArrayObject::MaximumElements);
        for (std::int32_t low = 0, high = length - 1; low < high; ++low, --high) {
            const Value lowValue = array->element(low);
            const Value highValue = array->element(high);
            array->removeElement(low);
            array->removeElement(high);
            array->setElement(low, highValue);
            array->setElement(high, lowValue);
        }
        return Value(self);
    }
    std::vector<Value> items = elementsOf(vm, self);
    std::reverse(items.begin(), items.end());
    storeElements(vm, self, std::move(items));
    return Value(self);
}

std::string lowered(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), &lowerAscii);
    return text;
}

// The order of two values under the sort options: negative, zero, positive.
int compareValues(Vm& vm, const Value& a, const Value& b, int options, FunctionObject* compare)
{
    if (compare) {
        const Value pair[2] = {a, b};
        const double result = vm.toNumber(vm.call(compare, Value(), pair));
        return result < 0 ? -1 : (result > 0 ? 1 : 0);
    }
    if (options & SortOption::Numeric) {
        const double x = vm.toNumber(a);
        const double y = vm.toNumber(b);
        if (a.isNumber() && b.isNumber())
            return x < y ? -1 : (x > y ? 1 : 0);
        // Non-numbers sort as strings among the numbers, as Flash Player does.
    }
    std::string x = vm.toString(a);
    std::string y = vm.toString(b);
    if (options & SortOption::CaseInsensitive) {
        x = lowered(std::move(x));
        y = lowered(std::move(y));
    }
    return x < y ? -1 : (x > y ? 1 : 0);
}

// Sorts `keys` (parallel to the elements) and returns the new order.
Value sortBy(Vm& vm, Object* self, const std::vector<Value>& items, int options,
             const std::function<int(const Value&, const Value&)>& order)
{
    bool duplicate = false;
    // The items were copied out first: a comparator that changes or empties
    // the array works on the array, not on what is being sorted.
    const std::vector<std::size_t> indices = playerSortedOrder(items.size(), [&](std::size_t x, std::size_t y) {
        vm.checkTimeLimit();
        int result = order(items[x], items[y]);
        if (result == 0)
            duplicate = true;
        if (options & SortOption::Descending)
            result = -result;
        return result > 0;
    });
    if ((options & SortOption::UniqueSort) && duplicate)
        return Value(0);
    if (options & SortOption::ReturnIndexedArray) {
        std::vector<Value> positions(indices.size());
        for (std::size_t i = 0; i < indices.size(); ++i)
            positions[i] = Value(static_cast<double>(indices[i]));
        return Value(vm.newArray(std::move(positions)));
    }
    std::vector<Value> sorted;
    sorted.reserve(items.size());
    for (std::size_t index : indices)
        sorted.push_back(items[index]);
    storeElements(vm, self, std::move(sorted));
    return Value(self);
}

Value sort(Vm& vm, Object* self, std::span<const Value> args)
{
    FunctionObject* compare = asFunction(argument(args, 0));
    const Value& optionValue = compare ? argument(args, 1) : argument(args, 0);
    const int options = optionValue.isUndefined() ? 0 : vm.toInt32(optionValue);
    const std::vector<Value> items = elementsOf(vm, self);
    return sortBy(vm, self, items, options,
                  [&](const Value& a, const Value& b) { return compareValues(vm, a, b, options, compare); });
}

// The field sortOn compares: a value the element holds itself. The player
// reads its raw table only, so a field from a prototype, one that
// addProperty made, and anything that is no object compare as undefined.
Value ownField(Vm& vm, const Value& element, const std::string& field)
{
    Object* object = element.objectOrNull();
    const Property* property = object ? object->findOwn(field, vm.caseSensitive()) : nullptr;
    return property && !property->isAccessor() ? property->value : Value();
}

Value sortOn(Vm& vm, Object* self, std::span<const Value> args)
{
    std::vector<std::string> fields;
    std::vector<int> fieldOptions;
    if (auto* list = nativeAs<ArrayObject>(argument(args, 0))) {
        for (const Value& field : list->elements())
            fields.push_back(vm.toString(field));
    } else if (!argument(args, 0).isUndefined()) {
        fields.push_back(vm.toString(args[0]));
    }
    int options = 0;
    if (auto* list = nativeAs<ArrayObject>(argument(args, 1))) {
        for (const Value& option : list->elements())
            fieldOptions.push_back(vm.toInt32(option));
    } else if (!argument(args, 1).isUndefined()) {
        options = vm.toInt32(args[1]);
    }
    const std::vector<Value> items = elementsOf(vm, self);
    // With one option per field, each field applies its own direction.
    const int sortOptions = fieldOptions.empty() ? options : (fieldOptions[0] & ~SortOption::Descending);
    return sortBy(vm, self, items, sortOptions, [&](const Value& a, const Value& b) {
                      for (std::size_t i = 0; i < fields.size(); ++i) {
                          const Value fx = ownField(vm, a, fields[i]);
                          const Value fy = ownField(vm, b, fields[i]);
                          const int fieldOption = i < fieldOptions.size() ? fieldOptions[i] : options;
                          int result = compareValues(vm, fx, fy, fieldOption, nullptr);
                          if (!fieldOptions.empty() && (fieldOption & SortOption::Descending))
                              result = -result;
                          if (result != 0)
                              return result;
                      }
                      return 0;
                  });
}

} // namespace

void installArrayClass(Vm& vm)
{
    auto* prototype = vm.heap().make<ArrayObject>(vm.prototypes().object);
    vm.prototypes().array = prototype;
    FunctionObject* constructor =
        vm.defineClass("Array", prototype, &arrayCall, &arrayConstruct, [](Vm& v, Object* proto) -> Object* {
            return v.heap().make<ArrayObject>(proto);
        });
    vm.defineMethod(prototype, "push", &push);
    vm.defineMethod(prototype, "pop", &pop);
    vm.defineMethod(prototype, "shift", &shift);
    vm.defineMethod(prototype, "unshift", &unshift);
    vm.defineMethod(prototype, "slice", &slice);
    vm.defineMethod(prototype, "splice", &splice);
    vm.defineMethod(prototype, "concat", &concat);
    vm.defineMethod(prototype, "join", &join);
    vm.defineMethod(prototype, "toString", &arrayToString);
    vm.defineMethod(prototype, "reverse", &reverse);
    vm.defineMethod(prototype, "sort", &sort);
    vm.defineMethod(prototype, "sortOn", &sortOn);
    const std::uint16_t constant = PropertyFlag::Hidden | PropertyFlag::ReadOnly;
    constructor->defineValue("CASEINSENSITIVE", Value(SortOption::CaseInsensitive), constant);
    constructor->defineValue("DESCENDING", Value(SortOption::Descending), constant);
    constructor->defineValue("UNIQUESORT", Value(SortOption::UniqueSort), constant);
    constructor->defineValue("RETURNINDEXEDARRAY", Value(SortOption::ReturnIndexedArray), constant);
    constructor->defineValue("NUMERIC", Value(SortOption::Numeric), constant);
}

} // namespace vdn::avm1
