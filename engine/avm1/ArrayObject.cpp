#include "engine/avm1/ArrayObject.h"

#include "engine/avm1/NumberFormat.h"
#include "engine/avm1/Vm.h"

#include <cmath>

namespace vdn::avm1 {

namespace {

// How far past the dense end a write may go and still be held densely: a
// script writing a[4000000000] must not make us allocate gigabytes.
constexpr std::uint32_t MaximumDenseGap = 65536;

} // namespace

std::optional<std::uint32_t> ArrayObject::parseIndex(std::string_view name)
{
    if (name.empty() || name.size() > 10 || (name.size() > 1 && name[0] == '0'))
        return std::nullopt;
    std::uint64_t value = 0;
    for (char c : name) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    if (value >= 4294967295ull)
        return std::nullopt;
    return static_cast<std::uint32_t>(value);
}

void ArrayObject::setLength(Vm& vm, double length)
{
    if (!(length >= 0) || std::isinf(length))
        length = 0;
    const std::uint32_t newLength = toUint32(length);
    if (newLength < m_length) {
        if (newLength < m_dense.size())
            m_dense.resize(newLength);
        std::vector<std::string> sparse;
        for (const Property& property : ownProperties())
            if (auto index = parseIndex(property.name); index && *index >= newLength)
                sparse.push_back(property.name);
        for (const std::string& name : sparse)
            removeOwn(name, true);
    }
    (void)vm;
    m_length = newLength;
}

Value ArrayObject::element(Vm& vm, std::uint32_t index)
{
    if (index < m_dense.size())
        return m_dense[index].value_or(Value());
    if (index >= m_length)
        return {};
    if (Property* property = findOwn(std::to_string(index), true))
        return property->value;
    (void)vm;
    return {};
}

void ArrayObject::setElement(Vm& vm, std::uint32_t index, const Value& value)
{
    (void)vm;
    if (index < m_dense.size()) {
        m_dense[index] = value;
    } else if (index - m_dense.size() <= MaximumDenseGap) {
        m_dense.resize(static_cast<std::size_t>(index) + 1);
        m_dense[index] = value;
    } else {
        defineValue(std::to_string(index), value);
    }
    if (index >= m_length)
        m_length = index + 1;
}

void ArrayObject::push(const Value& value)
{
    if (m_dense.size() == m_length) {
        m_dense.emplace_back(value);
        ++m_length;
    } else {
        defineValue(std::to_string(m_length), value);
        ++m_length;
    }
}

std::vector<Value> ArrayObject::elements(Vm& vm)
{
    std::vector<Value> out;
    out.reserve(std::min<std::size_t>(m_length, m_dense.size() + 1024));
    for (std::uint32_t i = 0; i < m_length; ++i)
        out.push_back(element(vm, i));
    return out;
}

void ArrayObject::assign(std::vector<Value> values)
{
    m_dense.clear();
    m_dense.reserve(values.size());
    for (Value& value : values)
        m_dense.emplace_back(std::move(value));
    m_length = static_cast<std::uint32_t>(m_dense.size());
}

bool ArrayObject::lookupExtra(Vm& vm, std::string_view name, Value& out)
{
    if (name == "length") {
        out = Value(static_cast<double>(m_length));
        return true;
    }
    auto index = parseIndex(name);
    if (!index || *index >= m_dense.size() || !m_dense[*index])
        return false;
    out = *m_dense[*index];
    (void)vm;
    return true;
}

bool ArrayObject::assignExtra(Vm& vm, std::string_view name, const Value& value)
{
    if (name == "length") {
        setLength(vm, vm.toNumber(value));
        return true;
    }
    auto index = parseIndex(name);
    if (!index)
        return false;
    setElement(vm, *index, value);
    return true;
}

bool ArrayObject::removeExtra(Vm&, std::string_view name)
{
    auto index = parseIndex(name);
    if (!index || *index >= m_dense.size() || !m_dense[*index])
        return false;
    m_dense[*index].reset();
    return true;
}

void ArrayObject::extraNames(Vm&, std::vector<std::string>& names)
{
    for (std::size_t i = m_dense.size(); i-- > 0;)
        if (m_dense[i])
            names.push_back(std::to_string(i));
}

void ArrayObject::trace(Tracer& tracer) const
{
    Object::trace(tracer);
    for (const auto& element : m_dense)
        if (element)
            tracer.mark(*element);
}

} // namespace vdn::avm1
