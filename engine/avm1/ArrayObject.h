#pragma once

#include "engine/avm1/Object.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace vdn::avm1 {

// An Array: the elements by index, apart from the property table, and a
// length that follows the highest index written and cuts the elements off
// when a script lowers it. Elements past a sparse gap too large to hold
// densely live in the property table as ordinary names ("1000000").
class ArrayObject : public Object {
public:
    explicit ArrayObject(Object* prototype) : Object(prototype) {}

    [[nodiscard]] std::uint32_t length() const { return m_length; }
    void setLength(Vm& vm, double length);
    // The element at `index`, undefined for a hole.
    [[nodiscard]] Value element(Vm& vm, std::uint32_t index);
    void setElement(Vm& vm, std::uint32_t index, const Value& value);
    void push(const Value& value);
    // The elements as values, holes as undefined.
    [[nodiscard]] std::vector<Value> elements(Vm& vm);
    // Replaces everything with these elements.
    void assign(std::vector<Value> values);

    void trace(Tracer& tracer) const override;

    // "12" gives 12; anything that is not a canonical array index gives nothing.
    [[nodiscard]] static std::optional<std::uint32_t> parseIndex(std::string_view name);

protected:
    bool lookupExtra(Vm& vm, std::string_view name, Value& out) override;
    bool assignExtra(Vm& vm, std::string_view name, const Value& value) override;
    bool removeExtra(Vm& vm, std::string_view name) override;
    void extraNames(Vm& vm, std::vector<std::string>& names) override;

private:
    std::vector<std::optional<Value>> m_dense;
    std::uint32_t m_length = 0;
};

} // namespace vdn::avm1
