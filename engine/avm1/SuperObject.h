#pragma once

#include "engine/avm1/Object.h"

#include <span>

namespace vdn::avm1 {

// `super` inside a method: lookups start one prototype above the one the
// running method was found on, and calls keep the method's `this`.
class SuperObject : public Object {
public:
    // Its __proto__ is the one of the level it starts at; above the top of
    // the chain super has no members, not even toString ("[type Object]").
    SuperObject(Value thisValue, Object* home)
        : Object(home && home->prototype() ? home->prototype()->prototype() : nullptr)
        , m_this(std::move(thisValue))
        , m_home(home)
    {
    }

    [[nodiscard]] const Value& thisValue() const { return m_this; }
    // The prototype of the running method; super's members are above it.
    [[nodiscard]] Object* home() const { return m_home; }
    [[nodiscard]] Object* above() const { return m_home ? m_home->prototype() : nullptr; }

    void trace(Tracer& tracer) const override
    {
        Object::trace(tracer);
        tracer.mark(m_this);
        tracer.mark(m_home);
    }

protected:
    bool lookupExtra(Vm& vm, std::string_view name, Value& out) override
    {
        if (Object* start = above()) {
            out = start->get(vm, name);
            return true;
        }
        return false;
    }

private:
    Value m_this;
    Object* m_home;
};

class Activation;

// A call through super: an empty name calls the superclass constructor
// (super(...)), any other the method above the running one.
Value callOnSuper(Activation& activation, SuperObject& super, const Value& nameValue,
                  std::span<const Value> args);

} // namespace vdn::avm1
