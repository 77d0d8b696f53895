#pragma once

#include "engine/avm1/Name.h"
#include "engine/avm1/Value.h"

#include <string_view>

namespace vdn::avm1 {

class Activation;
class Object;
class Scope;
class StageObject;
class Vm;

// The object holding a scope's variables, made for a call's locals when
// the first is defined.
[[nodiscard]] Object* variablesOf(Vm& vm, Scope& scope);

// Variable names as GetVariable and SetVariable take them: a plain name
// goes through the scope chain; "a.b.c", "/a/b:c" and "../c" name a target
// path and a variable on it.
// For a path, pathHolder (if given) learns the object the variable was
// read from.
// A name already interned (from the stack) is not looked up again, and its
// path check was made when it was interned.
Value getVariable(Activation& activation, std::string_view name, Object** pathHolder = nullptr);
Value getVariable(Activation& activation, const Name& name, Object** pathHolder = nullptr);
void setVariable(Activation& activation, std::string_view name, const Value& value);
void setVariable(Activation& activation, const Name& name, const Value& value);
// `var name = value`: on the function's locals, or the timeline outside one.
void defineLocal(Activation& activation, std::string_view name, const Value& value);

// How a path steps into an object: by its properties (variable paths), or
// to a child clip of the name first (the clips of variable paths, clip
// names); tellTarget's paths go to clips first too, and know no `this`.
enum class PathLookup { Properties, ClipsFirst, TellTarget };

// The object a target path reaches from `start` ("" is start itself,
// "/" the root, "_parent/a", "_root.menu.button"); undefined if none.
Value resolveTargetPath(Activation& activation, Object* start, std::string_view path,
                        PathLookup lookup = PathLookup::Properties);
// What SetTarget2 and the timeline actions do with a target value: a
// display object as is, a path string resolved from the current target.
Object* targetFromValue(Activation& activation, const Value& target);
// The same for the target a built-in keeps (Sound, Color): a path is read
// anew on each call, from the timeline of the code making the call, so one
// object names another clip when code of another timeline uses it. An
// empty path names nothing here. Null when no code of this VM is running.
Object* targetFromCallingCode(Vm& vm, const Value& target);
// The display object a clip's method is given to measure or test against
// (getBounds, hitTest): a display object as is; any other value names a
// path by its string, read from the clip itself, its children before its
// variables ("undefined" is the clip's child of that name in SWF 7 and
// later). "" and a path to something else name none. Null when none is
// named or no code of this VM is running.
StageObject* displayObjectFrom(Vm& vm, StageObject* clip, const Value& given);

} // namespace vdn::avm1
