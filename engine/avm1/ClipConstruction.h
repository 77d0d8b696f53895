#pragma once

namespace vdn::core {
class MovieClip;
}

namespace vdn::avm1 {

class ClipObject;
class FunctionObject;
class ScriptObjects;
class Value;
class Vm;

// How a new clip becomes a script object, whoever placed it. Flash Player
// builds it once, in this order:
// 1. a symbol linked to a class (Object.registerClass, ClassRegistry.h)
//    gives the clip the class's prototype;
// 2. the init object of attachMovie or duplicateMovieClip puts its
//    properties on it, in the order they were made (for-in visits them the
//    other way round), through the prototype's setters;
// 3. the construct event: its onClipEvent(initialize) and
//    onClipEvent(construct) handlers in the order of their records, then its
//    onConstruct method; a throw in them is reported and goes no further;
// 4. the class's constructor runs on it, without arguments.
// By then the clip is in its display list with its first frame's children
// placed. A script that places a clip (attachMovie, duplicateMovieClip,
// createEmptyMovieClip) builds it before the call returns; a clip its
// timeline placed is built from the construction queue (ActionRunner.h):
// after the frame's init actions, before its frame actions and load event,
// parents before the clips inside them.

// The class linked to the symbol the timeline or a duplicate placed the clip
// from, under any name its parent's movie gives the symbol, among the links
// of the kind of the clip's movie; null for none.
[[nodiscard]] FunctionObject* classOfPlacedSymbol(Vm& vm, core::MovieClip& clip);

// Builds the clip just placed, as above. `linkedClass` may be null, and
// `initObject` undefined.
void constructClip(Vm& vm, ScriptObjects& scripts, ClipObject& object, FunctionObject* linkedClass,
                   const Value& initObject);

} // namespace vdn::avm1
