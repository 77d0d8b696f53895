#pragma once

#include "engine/avm1/Object.h"

namespace vdn::avm1 {

// The object of `new Number(5)`, `new String("a")`, `new Boolean(true)`,
// and the wrapper a method call on a primitive works with.
class PrimitiveObject : public Object {
public:
    PrimitiveObject(Object* prototype, Value value) : Object(prototype), m_value(std::move(value)) {}

    [[nodiscard]] Value primitiveValue() const override { return m_value; }
    void setPrimitiveValue(Value value) { m_value = std::move(value); }

    void trace(Tracer& tracer) const override
    {
        Object::trace(tracer);
        tracer.mark(m_value);
    }

protected:
    // A String wrapper shows its length as a property.
    bool lookupExtra(Vm& vm, std::string_view name, Value& out) override;

private:
    Value m_value;
};

} // namespace vdn::avm1
