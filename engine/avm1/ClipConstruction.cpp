#include "engine/avm1/ClipConstruction.h"

#include "engine/avm1/ClassRegistry.h"
#include "engine/avm1/ClipObject.h"
#include "engine/avm1/FunctionObject.h"
#include "engine/avm1/ScriptObjects.h"
#include "engine/avm1/Vm.h"
#include "engine/core/Linkage.h"
#include "engine/core/MovieClip.h"

namespace vdn::avm1 {

FunctionObject* classOfPlacedSymbol(Vm& vm, core::MovieClip& clip)
{
    const core::MovieClip* parent = clip.parent();
    const std::uint16_t symbol = clip.placement().characterId;
    if (!parent || symbol == 0)
        return nullptr;
    const bool caseSensitive = clip.movie().header.version >= 7;
    for (std::string_view name : core::linkageNames(parent->movie(), symbol))
        if (FunctionObject* linked = linkedClass(vm, name, caseSensitive))
            return linked;
    return nullptr;
}

void constructClip(Vm& vm, ScriptObjects& scripts, ClipObject& object, FunctionObject* linkedClass,
                   const Value& initObject)
{
    core::MovieClip* clip = object.clip();
    if (!clip)
        return;
    Object* prototype = linkedClass ? linkedClass->get(vm, "prototype").objectOrNull() : nullptr;
    if (prototype)
        object.setPrototype(prototype);
    if (Object* source = initObject.objectOrNull()) {
        const std::vector<std::string> names = source->enumerableNames(vm);
        for (auto name = names.rbegin(); name != names.rend(); ++name)
            object.set(vm, *name, source->get(vm, *name));
    }
    if (const swf::ClipActions* actions = clip->clipActions())
        for (const swf::ClipActionRecord& record : actions->records)
            if (record.events & (swf::ClipEvent::Initialize | swf::ClipEvent::Construct))
                scripts.runClipActions(*clip, record.actions);
    vm.runHandler(&object, "onConstruct");
    if (!linkedClass || !object.clip())
        return;
    // As `new` leaves them, hidden; super() finds the class's parent by them.
    object.defineValue("__constructor__", Value(linkedClass), PropertyFlag::Hidden);
    if (vm.swfVersion() < 7)
        object.defineValue("constructor", Value(linkedClass), PropertyFlag::Hidden);
    vm.call(linkedClass, Value(&object), {}, prototype);
}

} // namespace vdn::avm1
