#include "engine/avm1/FunctionObject.h"

#include "engine/avm1/Scope.h"

namespace vdn::avm1 {

void FunctionObject::trace(Tracer& tracer) const
{
    Object::trace(tracer);
    tracer.mark(m_scope);
    tracer.mark(m_baseClip);
}

} // namespace vdn::avm1
