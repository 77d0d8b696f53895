#include "engine/avm1/PrimitiveObject.h"

#include "engine/avm1/Utf8.h"

namespace vdn::avm1 {

bool PrimitiveObject::lookupExtra(Vm&, std::string_view name, Value& out)
{
    if (m_value.isString() && name == "length") {
        out = Value(static_cast<double>(characterCount(m_value.asString())));
        return true;
    }
    return false;
}

} // namespace vdn::avm1
