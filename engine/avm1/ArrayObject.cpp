#include "engine/avm1/ArrayObject.h"

#include "engine/avm1/NumberFormat.h"
#include "engine/avm1/Vm.h"

#include <algorithm>

namespace vdn::avm1 {

namespace {

std::string indexName(std::int32_t index)
{
    return std::to_string(index);
}

// How a write moves the length: the name, if it is an optional minus and
// digits only, is read as a whole number in 32 bits, wrapping past 2^32 as
// the player's reading does; at or past the length, the length becomes one
// more, wrapping too. So "4294967296" counts as 0 and "-2147483649" as
// 2^31 - 1, which turns the length to -2^31.
std::optional<std::int32_t> wrappedIndex(std::string_view name)
{
    const bool negative = !name.empty() && name[0] == '-';
    const std::string_view digits = negative ? name.substr(1) : name;
    if (digits.empty())
        return std::nullopt;
    std::uint32_t value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + static_cast<std::uint32_t>(c - '0');
    }
    return static_cast<std::int32_t>(negative ? 0u - value : value);
}

std::int32_t oneMore(std::int32_t index)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(index) + 1);
}

} // namespace

std::optional<std::int32_t> ArrayObject::parseIndex(std::string_view name)
{
    if (name.empty() || name.size() > 10 || (name.size() > 1 && name[0] == '0'))
        return std::nullopt;
    std::int64_t value = 0;
    for (char c : name) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value > 2147483647)
        return std::nullopt;
    return static_cast<std::int32_t>(value);
}

void ArrayObject::setLength(std::int32_t length)
{
    if (length < m_length) {
        std::vector<std::string> cut;
        for (const Property& property : table().ownProperties()) {
            if (property.removed || (property.flags & PropertyFlag::DontDelete))
                continue;
            if (auto index = parseIndex(property.name.text()); index && *index >= std::max(length, 0))
                cut.push_back(property.name.text());
        }
        for (const std::string& name : cut)
            table().removeOwn(name, true);
    }
    m_length = length;
}

Value ArrayObject::storedElement(Object& object, std::int32_t index)
{
    const Property* property = object.findOwn(indexName(index), true);
    return property && !property->isAccessor() ? property->value : Value();
}

void ArrayObject::setElement(std::int32_t index, const Value& value)
{
    if (index >= m_length)
        setLength(oneMore(index));
    if (Property* property = table().findOwn(indexName(index), true)) {
        if (!(property->flags & PropertyFlag::ReadOnly))
            property->value = value;
    } else
        table().defineValue(indexName(index), value);
}

void ArrayObject::removeElement(std::int32_t index)
{
    const Property* property = table().findOwn(indexName(index), true);
    if (property && !(property->flags & PropertyFlag::DontDelete))
        table().removeOwn(indexName(index), true);
}

void ArrayObject::push(const Value& value)
{
    setElement(std::max(m_length, 0), value);
}

std::vector<Value> ArrayObject::elements()
{
    std::vector<Value> out;
    const std::int32_t count = std::clamp(m_length, 0, MaximumElements);
    out.reserve(static_cast<std::size_t>(count));
    for (std::int32_t i = 0; i < count; ++i)
        out.push_back(element(i));
    return out;
}

void ArrayObject::assign(const std::vector<Value>& values)
{
    setLength(0);
    for (std::size_t i = 0; i < values.size(); ++i)
        setElement(static_cast<std::int32_t>(i), values[i]);
    m_length = static_cast<std::int32_t>(values.size());
}

bool ArrayObject::lookupExtra(Vm&, std::string_view name, Value& out)
{
    if (name != "length")
        return false;
    out = Value(static_cast<double>(m_length));
    return true;
}

bool ArrayObject::assignExtra(Vm& vm, std::string_view name, const Value& value)
{
    if (name == "length") {
        setLength(toInt32(vm.toNumber(value)));
        return true;
    }
    // The length moves first, so a write that wraps it past 2^31 - 1 cuts
    // the elements off before the new one is stored.
    if (auto index = wrappedIndex(name); index && *index >= m_length)
        setLength(oneMore(*index));
    return false;
}

void ArrayObject::trace(Tracer& tracer) const
{
    Object::trace(tracer);
    tracer.mark(m_holder);
}

ArrayObject* Vm::newArray(std::vector<Value> elements)
{
    auto* array = m_heap.make<ArrayObject>(m_realm->prototypes.array);
    array->assign(elements);
    return array;
}

Object* Vm::newArguments(std::span<const Value> args, FunctionObject* callee, FunctionObject* caller)
{
    ArrayObject* arguments = newArray(std::vector<Value>(args.begin(), args.end()));
    arguments->defineValue("callee", Value(callee), PropertyFlag::Hidden);
    arguments->defineValue("caller", caller ? Value(caller) : Value::null(), PropertyFlag::Hidden);
    return arguments;
}

} // namespace vdn::avm1
