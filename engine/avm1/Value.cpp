#include "engine/avm1/Value.h"

namespace vdn::avm1 {

Value::Value(Object* object)
{
    if (object)
        m_data = object;
    else
        m_data = NullTag{};
}

bool Value::identical(const Value& other) const
{
    if (type() != other.type())
        return false;
    switch (type()) {
    case Type::Undefined:
    case Type::Null:
        return true;
    case Type::Boolean:
        return asBoolean() == other.asBoolean();
    case Type::Number:
        return asNumber() == other.asNumber();
    case Type::String:
        return asString() == other.asString();
    case Type::Object:
        return asObject() == other.asObject();
    }
    return false;
}

} // namespace vdn::avm1
