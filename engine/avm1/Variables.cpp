#include "engine/avm1/Variables.h"

#include "engine/avm1/Activation.h"
#include "engine/avm1/CaseInsensitive.h"
#include "engine/avm1/FunctionObject.h"
#include "engine/avm1/Scope.h"
#include "engine/avm1/StageObject.h"
#include "engine/avm1/SuperObject.h"
#include "engine/avm1/Vm.h"
#include "engine/avm1/VersionRules.h"

#include <algorithm>

namespace vdn::avm1 {

namespace {

// The names every scope knows before its own properties.
bool lookupSpecialName(Activation& activation, std::string_view name, Value& out)
{
    // Both begin with a t or an s, in either case: most names stop here.
    if (name.empty() || ((name[0] | 0x20) != 't' && (name[0] | 0x20) != 's'))
        return false;
    Vm& vm = activation.vm();
    const bool caseSensitive = vm.caseSensitive();
    auto is = [&](std::string_view special) {
        return caseSensitive ? name == special : equalsIgnoringCase(name, special);
    };
    const std::uint16_t flags = activation.functionFlags();
    if (is("this")) {
        // A function that suppresses `this` or keeps it in a register sees
        // its timeline under the name, or nothing in a SWF 5 movie.
        if (flags & (Function2Flag::SuppressThis | Function2Flag::PreloadThis))
            out = activation.target() && versionRules::hasGlobalAndSuper(activation.swfVersion()) ? Value(activation.target()) : Value();
        else
            out = activation.thisValue();
        return true;
    }
    if (is("super") && (flags & (Function2Flag::SuppressSuper | Function2Flag::PreloadSuper))) {
        out = Value();
        return true;
    }
    if (is("super") && versionRules::hasGlobalAndSuper(activation.swfVersion()) && activation.thisValue().isObject()) {
        out = Value(vm.heap().make<SuperObject>(activation.thisValue(), activation.homePrototype()));
        return true;
    }
    return false;
}

// A timeline scope's clip that left the stage while the script runs.
[[gnu::noinline]] Object* variablesAfterLeaving(Activation& activation, Object* object)
{
    Object* base = activation.baseClip();
    if (base && base != object && base->isStageObject() && base->answeringObject())
        return base;
    return static_cast<StageObject*>(object)->rootObject();
}

// The object of a timeline scope whose variables a script reads and sets:
// its clip; once that has left the stage while the script runs, the clip
// the actions belong to if it is still there, else the root.
Object* timelineVariables(Activation& activation, Object* object)
{
    // Only a display object's object may have nobody answering for it.
    if (object->answeringObject())
        return object;
    return variablesAfterLeaving(activation, object);
}

Value lookupInScopes(Activation& activation, const Name& name)
{
    Value special;
    if (lookupSpecialName(activation, name.text(), special))
        return special;
    Vm& vm = activation.vm();
    for (Scope* scope = activation.scope(); scope; scope = scope->parent()) {
        Object* object = scope->object();
        if (object && scope->kind() == Scope::Kind::Target)
            object = timelineVariables(activation, object);
        Value found;
        if (object && object->lookup(vm, name, found))
            return found;
    }
    // A variable the movie named _global hides the global object.
    const bool isGlobal =
        vm.caseSensitive() ? name.text() == "_global" : equalsIgnoringCase(name.text(), "_global");
    if (isGlobal && versionRules::hasGlobalAndSuper(activation.swfVersion()))
        return Value(vm.global());
    return {};
}

// Splits "a.b:c" or "a:b.c" into the path and the variable after the last
// ':' or '.', whichever comes later. A dot of ".." counts too: "a/.." reads
// the variable "" and "../b" the variable "/b" of ".", which no clip has.
bool splitPath(std::string_view full, std::string_view& path, std::string_view& name)
{
    const std::size_t split = full.find_last_of(":.");
    if (split == std::string_view::npos)
        return false;
    path = full.substr(0, split);
    name = full.substr(split + 1);
    return true;
}

Object* rootOf(Vm& vm, Object* start)
{
    if (auto* stage = dynamic_cast<StageObject*>(start))
        return stage->lockedRoot(vm);
    return start;
}

// Where a dot path's first name is looked up: the scope chain, or the
// start object only.
enum class FirstName { InScopes, OnStart };

Value lookupFirstSegment(Activation& activation, Object* start, std::string_view segment, bool dotSyntax,
                         FirstName first)
{
    Vm& vm = activation.vm();
    if (equalsIgnoringCase(segment, "_root"))
        return Value(rootOf(vm, start));
    if (equalsIgnoringCase(segment, "this"))
        return Value(start);
    if (equalsIgnoringCase(segment, "_global"))
        return Value(vm.global());
    if (dotSyntax && first == FirstName::InScopes && start == activation.target())
        return lookupInScopes(activation, Name::intern(segment));
    return start->get(vm, segment);
}

// A target path (tellTarget, a string given for a clip) finds a child clip
// before a variable of the same name; a variable path the other way round.
Value step(Vm& vm, Object* object, std::string_view name, PathLookup lookup)
{
    if (lookup != PathLookup::Properties)
        if (auto* stage = dynamic_cast<StageObject*>(object))
            if (StageObject* child = stage->childByName(name, vm.caseSensitive()))
                return Value(child);
    return object->get(vm, name);
}

Value resolvePath(Activation& activation, Object* start, std::string_view path, FirstName firstName,
                  PathLookup lookup = PathLookup::Properties)
{
    Vm& vm = activation.vm();
    if (!start)
        return {};
    if (path.empty())
        return Value(start);
    // A path may end in one ':' (before a variable name that is empty), not
    // in two: "a::" names nothing, though empty names elsewhere are passed.
    if (path.ends_with("::"))
        return {};
    Value current(start);
    std::size_t i = 0;
    bool first = true;
    if (path[0] == '/') {
        current = Value(rootOf(vm, start));
        i = 1;
        first = false;
    }
    const bool dotSyntax = path.find('/') == std::string_view::npos;
    // A '.' divides names only before the path's first '/': after it, slash
    // syntax holds and a dot is part of the name.
    bool slashSeen = path[0] == '/';
    while (i < path.size()) {
        Object* object = current.objectOrNull();
        if (!object)
            return {};
        if (path.compare(i, 2, "..") == 0) {
            auto* stage = dynamic_cast<StageObject*>(object);
            StageObject* parent = stage ? stage->parentObject() : nullptr;
            // ".." is the parent only as a whole name: "...a" names nothing.
            if (!parent || (i + 2 < path.size() && path[i + 2] != '/' && path[i + 2] != ':'))
                return {};
            current = Value(parent);
            i += 2;
            first = false;
            if (i < path.size()) {
                slashSeen = slashSeen || path[i] == '/';
                ++i;
            }
            continue;
        }
        std::size_t end = path.find_first_of(slashSeen ? "/:" : "/.:", i);
        if (end == std::string_view::npos)
            end = path.size();
        const std::string_view segment = path.substr(i, end - i);
        if (!segment.empty()) {
            const bool plain = !equalsIgnoringCase(segment, "_root")
                               && (lookup == PathLookup::TellTarget || !equalsIgnoringCase(segment, "this"))
                               && !equalsIgnoringCase(segment, "_global");
            if (first && (lookup == PathLookup::Properties || !plain))
                current = lookupFirstSegment(activation, object, segment, dotSyntax, firstName);
            else
                current = step(vm, object, segment, lookup);
            first = false;
        }
        if (end < path.size() && path[end] == '/')
            slashSeen = true;
        i = end < path.size() ? end + 1 : end;
    }
    return current;
}

// A dot path whose first name is an ordinary variable is tried on each
// scope that has that name, innermost first, until one leads to a value:
// "a.b.c" finds _global.a.b.c when the timeline's own a has no b.c.
bool isScopedDotPath(std::string_view path)
{
    if (path.empty() || path[0] == '/' || path.find('/') != std::string_view::npos || path.compare(0, 2, "..") == 0)
        return false;
    const std::string_view first = path.substr(0, path.find_first_of(".:"));
    for (std::string_view special : {"_root", "this", "_global", "_parent"})
        if (equalsIgnoringCase(first, special))
            return false;
    return !first.empty() && !levelNumber(first, true);
}

} // namespace

Value resolveTargetPath(Activation& activation, Object* start, std::string_view path, PathLookup lookup)
{
    return resolvePath(activation, start, path, FirstName::InScopes, lookup);
}

Value getVariable(Activation& activation, std::string_view name, Object** pathHolder)
{
    return getVariable(activation, Name::intern(name), pathHolder);
}

Value getVariable(Activation& activation, const Name& interned, Object** pathHolder)
{
    if (!interned.isPath())
        return lookupInScopes(activation, interned);
    const std::string_view name = interned.text();
    std::string_view path, variable;
    Object* start = activation.target() ? activation.target() : activation.vm().global();
    // A slash path without ':' or '.' names a variable of its own first
    // (SetVariable makes one of such a name), then the clip it leads to.
    if (!splitPath(name, path, variable)) {
        const Value own = lookupInScopes(activation, interned);
        return own.isUndefined() ? resolveTargetPath(activation, start, name, PathLookup::ClipsFirst) : own;
    }
    if (isScopedDotPath(path) && start == activation.target()) {
        Vm& vm = activation.vm();
        const std::string_view first = path.substr(0, path.find_first_of(".:"));
        for (Scope* scope = activation.scope(); scope; scope = scope->parent()) {
            Object* object = scope->object();
            if (!object || !object->has(vm, first))
                continue;
            if (Object* holder = resolvePath(activation, object, path, FirstName::OnStart, PathLookup::ClipsFirst)
                                     .objectOrNull()) {
                Value value = holder->get(vm, variable);
                if (!value.isUndefined()) {
                    if (pathHolder)
                        *pathHolder = holder;
                    return value;
                }
            }
        }
        return {};
    }
    Value holder = resolveTargetPath(activation, start, path, PathLookup::ClipsFirst);
    if (Object* object = holder.objectOrNull()) {
        if (pathHolder)
            *pathHolder = object;
        return object->get(activation.vm(), variable);
    }
    return {};
}

void setVariable(Activation& activation, std::string_view name, const Value& value)
{
    setVariable(activation, Name::intern(name), value);
}

void setVariable(Activation& activation, const Name& interned, const Value& value)
{
    Vm& vm = activation.vm();
    const std::string_view name = interned.text();
    if (interned.isPath()) {
        std::string_view path, variable;
        if (splitPath(name, path, variable)) {
            Object* start = activation.target() ? activation.target() : vm.global();
            // A dot path starting at a variable goes where reading it would:
            // from the innermost scope that has that variable.
            if (isScopedDotPath(path) && start == activation.target()) {
                const std::string_view first = path.substr(0, path.find_first_of(".:"));
                for (Scope* scope = activation.scope(); scope; scope = scope->parent()) {
                    Object* object = scope->object();
                    if (!object || !object->has(vm, first))
                        continue;
                    if (Object* holder =
                            resolvePath(activation, object, path, FirstName::OnStart, PathLookup::ClipsFirst)
                                .objectOrNull()) {
                        holder->set(vm, variable, value);
                        return;
                    }
                }
                return;
            }
            if (Object* object = resolveTargetPath(activation, start, path, PathLookup::ClipsFirst).objectOrNull())
                object->set(vm, variable, value);
            return;
        }
    }
    for (Scope* scope = activation.scope(); scope; scope = scope->parent()) {
        Object* object = scope->object();
        if (!object)
            continue;
        const bool last = scope->kind() == Scope::Kind::Target || !scope->parent();
        if (scope->kind() == Scope::Kind::Target && !(object = timelineVariables(activation, object)))
            continue;
        if (last || object->hasOwn(vm, interned)
            || (scope->kind() == Scope::Kind::With && object->has(vm, interned))) {
            object->set(vm, interned, value);
            return;
        }
    }
}

Object* variablesOf(Vm& vm, Scope& scope)
{
    if (!scope.object() && scope.kind() == Scope::Kind::Local)
        scope.setObject(vm.heap().make<Object>(nullptr));
    return scope.object();
}

void defineLocal(Activation& activation, std::string_view name, const Value& value)
{
    Vm& vm = activation.vm();
    for (Scope* scope = activation.scope(); scope; scope = scope->parent()) {
        // Inside with, an object that has the name itself takes the value.
        if (scope->kind() == Scope::Kind::With) {
            if (scope->object() && scope->object()->hasOwn(vm, name)) {
                scope->object()->set(vm, name, value);
                return;
            }
            continue;
        }
        if (Object* variables = variablesOf(vm, *scope))
            variables->set(vm, name, value);
        return;
    }
}

Object* targetFromValue(Activation& activation, const Value& target)
{
    // A display object is its own target; any other value, an object too,
    // names a path by its string.
    if (Object* object = target.objectOrNull(); object && object->isStageObject())
        return object;
    Vm& vm = activation.vm();
    const std::string path = vm.toString(target);
    Object* start = activation.target() ? activation.target() : vm.global();
    // From a clip taken off the stage, paths go from the root.
    if (start->isStageObject() && !start->answeringObject())
        start = static_cast<StageObject*>(start)->rootObject();
    return resolveTargetPath(activation, start, path, PathLookup::ClipsFirst).objectOrNull();
}

Object* targetFromCallingCode(Vm& vm, const Value& target)
{
    Activation* caller = Activation::innermost();
    if (!caller || &caller->vm() != &vm || (target.isString() && target.asString().empty()))
        return nullptr;
    return targetFromValue(*caller, target);
}

StageObject* displayObjectFrom(Vm& vm, StageObject* clip, const Value& given)
{
    if (Object* object = given.objectOrNull(); object && object->isStageObject())
        return static_cast<StageObject*>(object);
    Activation* caller = Activation::innermost();
    const std::string path = vm.toString(given);
    if (!caller || &caller->vm() != &vm || path.empty())
        return nullptr;
    Object* found = resolveTargetPath(*caller, clip, path, PathLookup::ClipsFirst).objectOrNull();
    return found && found->isStageObject() ? static_cast<StageObject*>(found) : nullptr;
}

} // namespace vdn::avm1
