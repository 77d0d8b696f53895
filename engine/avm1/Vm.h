#pragma once

#include "engine/avm1/ActionBlock.h"
#include "engine/avm1/FunctionObject.h"
#include "engine/avm1/Heap.h"
#include "engine/avm1/Host.h"
#include "engine/avm1/HostServices.h"
#include "engine/avm1/IntervalTimers.h"
#include "engine/avm1/NumberFormat.h"
#include "engine/avm1/Object.h"
#include "engine/avm1/PlayerSettings.h"
#include "engine/avm1/ScriptLimits.h"
#include "engine/avm1/StageLayout.h"
#include "engine/avm1/Value.h"
#include "engine/avm1/VersionRules.h"
#include "engine/avm1/VmError.h"
#include "engine/swf/LegacyText.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vdn::avm1 {

class ArrayObject;
class Scope;
class StageObject;

// The prototypes of the built-in classes, which the VM hands to new objects.
struct Prototypes {
    Object* object = nullptr;
    Object* function = nullptr;
    Object* array = nullptr;
    Object* string = nullptr;
    Object* number = nullptr;
    Object* boolean = nullptr;
    Object* date = nullptr;
    Object* error = nullptr;
    Object* movieClip = nullptr;
    // The methods AsBroadcaster.initialize hands out.
    FunctionObject* broadcasterAddListener = nullptr;
    FunctionObject* broadcasterRemoveListener = nullptr;
    FunctionObject* broadcasterBroadcastMessage = nullptr;
};

// One set of the built-ins: the global object, its scope and the
// prototypes the VM hands to new objects. Flash Player keeps one set for
// the movies that match names in any case (SWF 6 and older) and one for
// the others (versionRules::builtinSet): code sees its own set's _global
// and classes, and a clip, field or button takes the prototype of its
// movie's set.
struct Realm {
    Object* global = nullptr;
    Scope* globalScope = nullptr;
    Prototypes prototypes;
};

enum class PrimitiveHint { None, Number };

// What the player around the VM tells it of the keyboard, the mouse and the
// stage, for Key, Mouse and Stage.
struct PlayerInput {
    // By Flash Player's key codes (the Windows virtual-key codes).
    std::array<bool, 256> keysDown{};
    // Key.isToggled, as Flash Player reports the system's key state: every
    // key, the mouse buttons (1, 2 and 4) among them, starts off and flips
    // with each press the movie sees; the host tells no state of its own.
    std::array<bool, 256> keysToggled{};
    int lastKeyCode = 0;
    // Key.getAscii: the character of the key last pressed or released. A
    // key's release tells the character its press had, as Flash Player
    // reads it off the key, not off the last key pressed.
    int lastAscii = 0;
    std::array<int, 256> asciiPressed{};
    bool mouseShown = true;
    // The pointer on the stage, in pixels.
    double mouseX = 0;
    double mouseY = 0;
    // The window's pixels to a pixel of the stage, where the pointer is
    // seen (_xmouse, _ymouse).
    double viewScale = 1;
    // _level0's movie's size, in pixels.
    double stageWidth = 550;
    double stageHeight = 400;
    // The window's size in its own pixels, which Stage reports in noScale
    // mode; 0 until the host tells it, when the window is the movie's size.
    double viewWidth = 0;
    double viewHeight = 0;
};

// How much of the native stack one script's calls may take. A movie's
// ScriptLimits may allow 65,535 levels, and built-ins calling back into
// built-ins nest without any; this bound holds either within the 8 MiB a
// thread gets, with room for what runs around the script.
inline constexpr std::uintptr_t MaximumStackBytes = 3 * 1024 * 1024;

// The ActionScript 1 and 2 virtual machine of one movie: the heap, the
// global object with the built-in classes, and the entry points the
// timeline calls.
class Vm {
public:
    // playerVersion: the Flash Player major version the movie sees.
    Vm(Host& host, int movieSwfVersion, int playerVersion = 32);
    ~Vm();
    Vm(const Vm&) = delete;
    Vm& operator=(const Vm&) = delete;

    [[nodiscard]] Host& host() { return m_host; }
    [[nodiscard]] Heap& heap() { return m_heap; }
    // The built-ins of the code running now.
    [[nodiscard]] Object* global() const { return m_realm->global; }
    [[nodiscard]] const Prototypes& prototypes() const { return m_realm->prototypes; }
    [[nodiscard]] Prototypes& prototypes() { return m_realm->prototypes; }
    // The built-ins of a movie of that version.
    [[nodiscard]] const Realm& realmOf(int swfVersion) const
    {
        return m_realms[versionRules::builtinSet(swfVersion)];
    }
    // Every set's _global, the first movie's first: what the player tells
    // all scripts (Key, Mouse, Stage and Selection events) goes to each.
    [[nodiscard]] std::array<Object*, 2> globals() const;
    // The prototype a button, text field or video of a movie of that version
    // gets: the one its set's class of that name holds now, else Object's.
    [[nodiscard]] Object* displayPrototype(int swfVersion, std::string_view className);
    [[nodiscard]] IntervalTimers& timers() { return m_timers; }
    [[nodiscard]] PlayerInput& input() { return m_input; }
    // The one stage's layout, which every set's Stage object shows.
    [[nodiscard]] StageLayout& stageLayout() { return m_stageLayout; }
    [[nodiscard]] PlayerSettings& settings() { return m_settings; }
    // Shared objects, dialogs and the events they owe the scripts.
    [[nodiscard]] HostServices& services() { return m_services; }

    // The SWF version of the code running now (the movie's when idle).
    [[nodiscard]] int swfVersion() const { return m_swfVersion; }
    [[nodiscard]] bool caseSensitive() const { return versionRules::namesMatchCase(m_swfVersion); }
    [[nodiscard]] int movieSwfVersion() const { return m_movieSwfVersion; }
    // "LNX 32,0,0,0", as $version and System.capabilities.version say.
    [[nodiscard]] std::string playerVersionString() const;

    void setScriptLimits(const ScriptLimits& limits) { m_limits = limits; }
    // Flash Player's script time limit covers the whole of a frame's
    // action processing: the frame actions, clip events, handlers and
    // intervals of one frame (or of one input event between frames) all
    // draw on one allowance of the movie's timeout, which starts with the
    // frame's first script. Many short scripts then cannot together hold
    // the player longer than one script that runs away. Outside a frame
    // (a host that opens none) each outermost script has an allowance of
    // its own.
    void setFrameOpen(bool open)
    {
        m_frameOpen = open;
        m_frameAllowanceStarted = false;
    }
    // A string of the action records as a script string: the bytes from
    // SWF 6 on, text in the author's code page before (swf/LegacyText.h),
    // decoded as the movie's own names and labels were.
    [[nodiscard]] std::string textOfActions(std::string bytes) const;
    void setLegacyTextDecoder(swf::LegacyTextDecoder decoder) { m_legacyText = std::move(decoder); }
    // The system's code page, as textOfActions reads it before SWF 6.
    [[nodiscard]] const swf::LegacyTextDecoder& legacyTextDecoder() const { return m_legacyText; }
    // For text in some code page nobody names (System.useCodepage): a
    // page guessed from the text itself; the system's without one.
    void setGuessedTextDecoder(swf::LegacyTextDecoder decoder) { m_guessedText = std::move(decoder); }
    [[nodiscard]] const swf::LegacyTextDecoder& guessedTextDecoder() const
    {
        return m_guessedText ? m_guessedText : m_legacyText;
    }
    [[nodiscard]] const ScriptLimits& scriptLimits() const { return m_limits; }

    // --- Entry points for the timeline. Each catches the script's faults,
    // reports them and returns: a broken script never stops the movie. ---
    // Runs a DoAction (or clip-event) block with `target` as its timeline.
    void runActions(const ActionBlockPtr& block, Object* target);
    // Calls a method by name if the object has one (onEnterFrame, onPress).
    void runHandler(Object* object, std::string_view name, std::span<const Value> args = {});
    // Runs host work that may run script (a load's answer) the same way.
    void runGuarded(std::string_view what, const std::function<void()>& body);
    // The busy objects move on and the events owed go out, then the
    // intervals due at the host's current time run; the events they queue
    // wait for the frame's next delivery, as the loads they ask for do.
    void runTimers();
    // Frees unreachable objects when enough were made since the last time.
    // Only between runs: no C++ frame may hold an object then.
    void collectGarbageIfDue();
    void collectGarbage();

    // --- For the interpreter and the built-ins. These let the VM's limits
    // pass through (VmError); a script's exception is held while a script
    // runs (throwHeld) and passes as ScriptThrow only outside one. ---
    // `home` is the prototype the function was found on, for `super`
    // inside it; by default the prototype of `this`.
    Value call(FunctionObject* function, const Value& thisValue, std::span<const Value> args,
               Object* home = nullptr);
    // Calls object[name] if it is a function; undefined otherwise.
    Value callMethod(const Value& object, std::string_view name, std::span<const Value> args);
    // `new constructor(args)`.
    Value construct(FunctionObject* constructor, std::span<const Value> args);
    // An exception thrown by script that native work calls back (a
    // conversion's valueOf or toString, a getter or setter, a watcher, a
    // comparator, a listener, a function an action calls) and that no try
    // of that script catches does not unwind the native code, as in Flash
    // Player: the call answers undefined, and the exception is held until
    // the action that did the work ends. The action finishes with what it
    // has (a conversion whose method threw gives what a method answering
    // undefined gives) and pushes its result; then the interpreter raises
    // the exception, to the enclosing try or out of the function, whose
    // caller's action holds it in turn. While one is held no script runs:
    // later calls of the same action answer undefined at once, so the
    // first exception is the one raised. Outside any run (a host calling
    // a script directly) the exception passes as ScriptThrow. Each entry
    // point holds its own: one that starts while a throw is held (an
    // event a built-in sends) runs, and one left held at its end is
    // uncaught. A limit (VmError) is not an exception and stops the run.
    // What Flash Player shows: trace of an object whose toString getter
    // throws prints "[type Object]" before the catch runs; Math.min of two
    // objects whose valueOf throw calls only the first; a filter's map
    // point whose coordinates both throw stores both and reports the first.
    [[nodiscard]] bool throwHeld() const { return m_heldThrow.has_value(); }
    // Raises the held exception as ScriptThrow; the interpreter calls it
    // once an action is done.
    void raiseHeldThrow();
    // Forgets the held exception, for a built-in that takes a callback's
    // failure as an answer of its own.
    void dropHeldThrow() { m_heldThrow.reset(); }
    // Whether the innermost script function running was called by `new`
    // (ASnew): built-ins it calls, and apply and call from it, answer for
    // it; a function it calls plainly answers for itself.
    [[nodiscard]] bool runningAsConstructor() const { return m_currentConstructs; }

    // Numbers and booleans, most of what scripts convert, take no call.
    [[nodiscard]] double toNumber(const Value& value)
    {
        return value.isNumber() ? value.asNumber() : convertToNumber(value);
    }
    [[nodiscard]] std::string toString(const Value& value);
    [[nodiscard]] bool toBoolean(const Value& value) const
    {
        return value.isBoolean() ? value.asBoolean() : convertToBoolean(value);
    }
    [[nodiscard]] Value toPrimitive(const Value& value, PrimitiveHint hint = PrimitiveHint::None);
    // The object a method call on this value works with: wrappers for
    // primitives, nullptr for undefined and null.
    [[nodiscard]] Object* toObject(const Value& value);
    [[nodiscard]] std::int32_t toInt32(const Value& value) { return avm1::toInt32(toNumber(value)); }
    // Integer conversion of ActionToInteger and the string built-ins.
    [[nodiscard]] double toInteger(const Value& value);

    // ECMA == with Flash Player's rules for the version running.
    [[nodiscard]] bool looselyEquals(const Value& a, const Value& b);
    // ===: the same value of the same type. A reference to a display object
    // names its target path and answers through whatever is at that path
    // (ClipObject), so two references naming one path are the same value,
    // even to two objects that share a name and a parent.
    [[nodiscard]] bool strictlyEquals(const Value& a, const Value& b);
    // a < b: true, false, or undefined when a number side is NaN.
    [[nodiscard]] Value lessThan(const Value& a, const Value& b);
    // typeof.
    [[nodiscard]] std::string typeOf(const Value& value) const;

    // --- Making objects. ---
    Object* newObject();
    // Both are defined beside the arrays they make (ArrayObject.cpp).
    ArrayObject* newArray(std::vector<Value> elements = {});
    // A function's `arguments`: its arguments, with callee and caller.
    Object* newArguments(std::span<const Value> args, FunctionObject* callee, FunctionObject* caller);
    FunctionObject* newNative(NativeFunction function, NativeFunction construct = nullptr,
                              Allocator allocator = nullptr);
    // A built-in method, hidden from enumeration as the player's own are.
    FunctionObject* defineMethod(Object* target, std::string_view name, NativeFunction function,
                                 std::uint16_t flags = PropertyFlag::Hidden);
    // A built-in class: the constructor on _global (unless global is false),
    // its prototype with `constructor`, the constructor's `prototype`.
    FunctionObject* defineClass(std::string_view name, Object* prototype, NativeFunction call,
                                NativeFunction construct = nullptr, Allocator allocator = nullptr);
    FunctionObject* newScriptFunction(std::shared_ptr<const FunctionBody> body, Scope* scope, Object* baseClip);
    Object* newError(std::string_view message);
    // Gives an object a listener list and the three broadcaster methods.
    // Defined with AsBroadcaster (builtins/AsBroadcaster.cpp).
    void makeBroadcaster(Object* object);
    // The object on the chain from `object` up that has `name` itself.
    [[nodiscard]] Object* findHolder(Object* object, std::string_view name);

    // Reports a built-in this VM lacks, once per name.
    void reportUnimplemented(std::string_view what);

    // --- Bookkeeping for the interpreter. ---
    [[nodiscard]] std::vector<Value>& stack() { return m_stack; }
    // Sets the version while code of another movie runs; returns the old one.
    int enterVersion(int swfVersion);
    void leaveVersion(int previous) { setVersion(previous); }
    // Raises VmError(TimeLimit) once the running script is past its limit.
    void checkTimeLimit();
    // Counts steps of script work (a record run, a script function
    // called); every TimeCheckInterval steps the clock and the heap's size
    // are looked at. The count is the VM's, not a run's: work that nests
    // through many short calls is counted as one loop's would be.
    void countStep(unsigned steps = 1)
    {
        m_stepsSinceCheck += steps;
        if (m_stepsSinceCheck >= TimeCheckInterval) {
            m_stepsSinceCheck = 0;
            checkTimeLimit();
            checkHeapSize();
        }
    }
    // Raises VmError(SizeLimit) once the heap holds more than MaximumHeapCells
    // or its cells weigh more than MaximumHeapBytes.
    void checkHeapSize() const;
    [[nodiscard]] Scope* globalScope() const { return m_realm->globalScope; }
    // Counts a call level; VmError(Recursion) past the limit.
    void enterCall();
    // VmError(Recursion) once the running script holds more of the native
    // stack than MaximumStackBytes, whatever the movie's limit says.
    void checkStack() const;
    void leaveCall() { --m_callDepth; }
    // The getters, setters and watchers running now, innermost last, each
    // as the identity of the property it serves (Object.cpp counts how deep
    // one property's calls nest from these).
    [[nodiscard]] std::vector<std::uint64_t>& propertyCalls() { return m_propertyCalls; }

private:
    Value callNow(FunctionObject* function, const Value& thisValue, std::span<const Value> args, Object* home);
    double convertToNumber(const Value& value);
    bool convertToBoolean(const Value& value) const;
    void installBuiltins();
    void setVersion(int swfVersion)
    {
        m_swfVersion = swfVersion;
        m_realm = &m_realms[versionRules::builtinSet(swfVersion)];
    }
    template <typename Body>
    void guarded(std::string_view what, Body body);

    Host& m_host;
    Heap m_heap;
    int m_movieSwfVersion;
    int m_playerVersion;
    int m_swfVersion;
    ScriptLimits m_limits;
    swf::LegacyTextDecoder m_legacyText;
    swf::LegacyTextDecoder m_guessedText;
    std::array<Realm, 2> m_realms;
    Realm* m_realm = nullptr;
    IntervalTimers m_timers;
    PlayerInput m_input;
    StageLayout m_stageLayout;
    PlayerSettings m_settings;
    HostServices m_services;
    std::vector<Value> m_stack;
    // The scope of locals of the last call that returned with nothing else
    // holding its scopes: the next call takes it instead of making one, so
    // most calls make no cell. A collection drops it.
    Scope* m_spareLocalScope = nullptr;
    // One step can be costly (a member looked up among thousands of clips,
    // a long string joined), so the clock is read often; reading it costs
    // some tens of nanoseconds.
    static constexpr unsigned TimeCheckInterval = 256;
    unsigned m_stepsSinceCheck = 0;
    int m_callDepth = 0;
    std::vector<std::uint64_t> m_propertyCalls;
    // The script function running now, for arguments.caller.
    FunctionObject* m_currentFunction = nullptr;
    bool m_currentConstructs = false;
    // Set by construct for the one call it makes of a script constructor.
    bool m_nextCallConstructs = false;
    int m_runDepth = 0;
    std::optional<Value> m_heldThrow;
    std::chrono::steady_clock::time_point m_deadline{};
    bool m_frameOpen = false;
    bool m_frameAllowanceStarted = false;
    // Where the outermost running script's frame is on the native stack.
    std::uintptr_t m_stackBase = 0;
    bool m_disabled = false;
    // Which kinds of VmError were told already.
    std::array<bool, static_cast<std::size_t>(VmErrorKind::SizeLimit) + 1> m_limitsReported{};
    std::vector<std::string> m_reported;
};

} // namespace vdn::avm1
