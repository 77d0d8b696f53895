#include "engine/avm1/Vm.h"

#include "engine/avm1/Activation.h"
#include "engine/avm1/Builtins.h"
#include "engine/avm1/Interpreter.h"
#include "engine/avm1/NumberFormat.h"
#include "engine/avm1/PrimitiveObject.h"
#include "engine/avm1/Scope.h"
#include "engine/avm1/SizeLimits.h"
#include "engine/avm1/StageObject.h"
#include "engine/avm1/SuperObject.h"
#include "engine/avm1/Utf8.h"
#include "engine/avm1/Variables.h"
#include "engine/avm1/VersionRules.h"
#include "engine/avm1/VmError.h"
#include "engine/swf/FormatError.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace vdn::avm1 {

namespace {

// A new collection starts once this many cells (or bytes of them) were
// made since the last, or, for a heap holding more, half as many as the
// last one kept: a collection's work is in proportion to what it keeps, so
// tying it to what was made since bounds the collector's time per cell
// made, and a movie holding a million objects is not traced in full every
// frame. Near the heap's limits the gap shrinks back, so that cells waiting
// to be freed never bring a script to a limit sooner than live ones would.
constexpr std::size_t CollectionThreshold = 20000;
constexpr std::size_t CollectionThresholdBytes = std::size_t{4} << 20;

std::size_t collectionGap(std::size_t kept, std::size_t limit, std::size_t threshold)
{
    const std::size_t room = kept < limit ? (limit - kept) / 8 : 0;
    return std::max(threshold, std::min(kept / 2, room));
}

} // namespace

Vm::Vm(Host& host, int movieSwfVersion, int playerVersion)
    : m_host(host), m_movieSwfVersion(movieSwfVersion), m_playerVersion(playerVersion), m_swfVersion(movieSwfVersion)
{
    // Both sets are made at once: they are small (a quarter of a
    // millisecond each), and the host's hooks (sounds, the sandbox, the
    // focus) then reach every set from the start. Each is installed by the
    // rules of a movie of its own group.
    const int other = versionRules::namesMatchCase(movieSwfVersion) ? 6 : 7;
    for (int version : {other, movieSwfVersion}) {
        setVersion(version);
        installBuiltins();
    }
}

Vm::~Vm()
{
    // The movie is going: what it keeps between runs is written now, even
    // once its scripts are off. Writing an XML value runs its toString, so
    // the writing is a script entry of its own, held to the limits.
    m_disabled = false;
    setFrameOpen(false);
    guarded("shared objects", [this] { m_services.unload(*this); });
}

std::string Vm::textOfActions(std::string bytes) const
{
    if (versionRules::actionsAreUtf8(m_swfVersion))
        return joinSurrogateHalves(std::move(bytes));
    return swf::textOfFile(bytes, m_legacyText);
}

void Vm::installBuiltins()
{
    m_realm->prototypes.object = m_heap.make<Object>(nullptr);
    m_realm->prototypes.function = m_heap.make<Object>(m_realm->prototypes.object);
    // _global is a bare object: no prototype, so Object's methods are not globals.
    m_realm->global = m_heap.make<Object>(nullptr);
    m_realm->globalScope = m_heap.make<Scope>(Scope::Kind::Global, m_realm->global, nullptr);
    installObjectClass(*this);
    installFunctionClass(*this);
    installArrayClass(*this);
    installStringClass(*this);
    installNumberClass(*this);
    installBooleanClass(*this);
    installMathObject(*this);
    installDateClass(*this);
    installErrorClass(*this);
    installSystemObject(*this);
    installAsBroadcaster(*this);
    installGlobalFunctions(*this);
    installMovieClipClass(*this);
    installColorClass(*this);
    installKeyObject(*this);
    installMouseObject(*this);
    installStageObject(*this);
    installTextFieldClass(*this);
    installTextFormatClass(*this);
    installButtonClass(*this);
    installSelectionObject(*this);
    installXmlClasses(*this);
    installLoadVarsClass(*this);
    installMovieClipLoaderClass(*this);
    installBitmapDataClass(*this);
    installGeometryClasses(*this);
    installFilterClasses(*this);
    installClipDisplayProperties(*this);
    installSoundClass(*this);
    installSharedObjectClass(*this);
    installFileReferenceClasses(*this);
    installContextMenuClasses(*this);
    installNetConnectionClass(*this);
    installNetStreamClass(*this);
    installLocalConnectionClass(*this);
    installXmlSocketClass(*this);
    installDeviceClasses(*this);
    installVideoClass(*this);
    installAsNative(*this);
    installExternalInterfaceClass(*this);
    installUnimplementedClasses(*this);
}

std::string Vm::playerVersionString() const
{
    return "LNX " + std::to_string(m_playerVersion) + ",0,0,0";
}

int Vm::enterVersion(int swfVersion)
{
    const int previous = m_swfVersion;
    setVersion(swfVersion);
    return previous;
}

Object* Vm::displayPrototype(int swfVersion, std::string_view className)
{
    const Realm& realm = realmOf(swfVersion);
    if (Object* constructor = realm.global->get(*this, className).objectOrNull())
        if (Object* prototype = constructor->get(*this, "prototype").objectOrNull())
            return prototype;
    return realm.prototypes.object;
}

std::array<Object*, 2> Vm::globals() const
{
    const int first = versionRules::builtinSet(m_movieSwfVersion);
    return {m_realms[first].global, m_realms[1 - first].global};
}

void Vm::checkTimeLimit()
{
    if (m_runDepth > 0 && std::chrono::steady_clock::now() > m_deadline)
        throw VmError(VmErrorKind::TimeLimit, "script ran longer than its time limit");
}

void Vm::checkHeapSize() const
{
    if (m_heap.cellCount() > MaximumHeapCells)
        throw VmError(VmErrorKind::SizeLimit, "the script made more than " + std::to_string(MaximumHeapCells)
                                                  + " objects");
    if (m_heap.bytes() > MaximumHeapBytes)
        throw VmError(VmErrorKind::SizeLimit, "the script's objects took more than "
                                                  + std::to_string(MaximumHeapBytes >> 20) + " MiB");
}

void Vm::checkStack() const
{
    if (m_runDepth == 0)
        return;
    const auto here = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
    if (m_stackBase > here && m_stackBase - here > MaximumStackBytes)
        throw VmError(VmErrorKind::Recursion, "calls nested deeper than the player's stack holds");
}

void Vm::enterCall()
{
    checkStack();
    if (m_callDepth >= m_limits.maximumRecursionDepth)
        throw VmError(VmErrorKind::Recursion, std::to_string(m_limits.maximumRecursionDepth)
                                                  + " levels of recursion were exceeded in one action list");
    ++m_callDepth;
}

template <typename Body>
void Vm::guarded(std::string_view what, Body body)
{
    if (m_disabled)
        return;
    if (m_runDepth == 0) {
        if (!m_frameAllowanceStarted) {
            m_deadline = std::chrono::steady_clock::now() + m_limits.timeout;
            m_frameAllowanceStarted = m_frameOpen;
        }
        m_stackBase = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
    }
    ++m_runDepth;
    const int version = m_swfVersion;
    const int callDepth = m_callDepth;
    std::optional<Value> outerHeld = std::exchange(m_heldThrow, std::nullopt);
    try {
        try {
            body();
            if (m_heldThrow)
                raiseHeldThrow();
        } catch (ScriptThrow& thrown) {
            setVersion(version);
            m_callDepth = callDepth;
            // An exception no script caught is told by its string, which
            // may run the thrown object's toString: a script like any
            // other, so what stops it (a limit, a malformed record) stops
            // the run below as the body's own fault would; a throw from it
            // is forgotten once its conversion has answered.
            const std::string text = toString(thrown.value);
            m_heldThrow.reset();
            m_host.trace("Warning: Uncaught exception, " + text);
        }
    } catch (VmError& error) {
        setVersion(version);
        m_callDepth = callDepth;
        // A limit is told once: a script that hits it each frame would
        // otherwise fill the player's output.
        const auto kind = static_cast<std::size_t>(error.kind());
        if (error.kind() == VmErrorKind::MalformedActions || !m_limitsReported[kind])
            m_host.diagnostic(std::string(what) + " stopped: " + error.what());
        m_limitsReported[kind] = true;
        // Flash Player gives up on a movie's scripts once one ran away.
        if (error.kind() == VmErrorKind::TimeLimit)
            m_disabled = true;
    } catch (swf::FormatError& error) {
        setVersion(version);
        m_callDepth = callDepth;
        m_host.diagnostic(std::string(what) + " stopped at a malformed action: " + error.what());
    }
    --m_runDepth;
    setVersion(version);
    m_heldThrow = std::move(outerHeld);
}

void Vm::raiseHeldThrow()
{
    ScriptThrow thrown{std::move(*m_heldThrow)};
    m_heldThrow.reset();
    throw thrown;
}

void Vm::runActions(const ActionBlockPtr& block, Object* target)
{
    guarded("actions", [&] {
        enterVersion(block->swfVersion);
        Scope* global = m_realm->globalScope;
        Scope* scope = target ? m_heap.make<Scope>(Scope::Kind::Target, target, global) : global;
        Activation activation(*this, block, nullptr, scope, target ? Value(target) : Value(), target, 4);
        Interpreter::run(activation, 0, block->bytes.size());
    });
}

void Vm::runGuarded(std::string_view what, const std::function<void()>& body)
{
    guarded(what, body);
}

void Vm::runHandler(Object* object, std::string_view name, std::span<const Value> args)
{
    if (!object)
        return;
    guarded(name, [&] {
        if (FunctionObject* handler = asFunction(object->get(*this, name)))
            call(handler, Value(object), args);
    });
}

void Vm::runTimers()
{
    m_services.runQueuedEvents(*this);
    const double now = m_host.elapsedMilliseconds();
    // Each due timer fires once per interval it missed, but a frame's
    // catching up is bounded so a 1 ms interval cannot stall the player.
    for (int fired = 0; fired < 1000; ++fired) {
        auto timer = m_timers.takeDue(now);
        if (!timer)
            break;
        guarded("interval", [&] {
            if (!timer->methodName.empty()) {
                callMethod(timer->callee, timer->methodName, timer->arguments);
            } else if (FunctionObject* function = asFunction(timer->callee)) {
                call(function, Value(), timer->arguments);
            }
        });
    }
}

void Vm::collectGarbageIfDue()
{
    if (m_runDepth != 0)
        return;
    const std::size_t keptCells = m_heap.cellCount() - m_heap.allocatedSinceCollect();
    const std::size_t keptBytes = m_heap.bytes() - m_heap.bytesSinceCollect();
    if (m_heap.allocatedSinceCollect() >= collectionGap(keptCells, MaximumHeapCells, CollectionThreshold)
        || m_heap.bytesSinceCollect() >= collectionGap(keptBytes, MaximumHeapBytes, CollectionThresholdBytes))
        collectGarbage();
}

void Vm::collectGarbage()
{
    m_spareLocalScope = nullptr;
    m_heap.collect([this](Tracer& tracer) {
        for (const Realm& realm : m_realms) {
            tracer.mark(realm.global);
            tracer.mark(realm.globalScope);
            const Prototypes& p = realm.prototypes;
            for (Object* prototype : {p.object, p.function, p.array, p.string, p.number, p.boolean, p.date, p.error,
                                      p.movieClip, static_cast<Object*>(p.broadcasterAddListener),
                                      static_cast<Object*>(p.broadcasterRemoveListener),
                                      static_cast<Object*>(p.broadcasterBroadcastMessage)})
                tracer.mark(prototype);
        }
        for (const Value& value : m_stack)
            tracer.mark(value);
        m_timers.trace(tracer);
        m_services.trace(tracer);
        m_host.markRoots(tracer);
    });
}

Object* Vm::findHolder(Object* object, std::string_view name)
{
    int depth = 0;
    for (Object* holder = object; holder && depth < 256; holder = holder->prototype(), ++depth)
        if (holder->hasOwn(*this, name))
            return holder;
    return nullptr;
}

Value Vm::call(FunctionObject* function, const Value& thisValue, std::span<const Value> args, Object* home)
{
    if (m_runDepth == 0)
        return callNow(function, thisValue, args, home);
    // See throwHeld(): an exception the call ends with waits for the end
    // of the action that made it.
    try {
        return callNow(function, thisValue, args, home);
    } catch (ScriptThrow& thrown) {
        if (!m_heldThrow)
            m_heldThrow = std::move(thrown.value);
        return {};
    }
}

Value Vm::callNow(FunctionObject* function, const Value& thisValue, std::span<const Value> args, Object* home)
{
    const bool constructs = std::exchange(m_nextCallConstructs, false);
    // A built-in's one call may be long (arrays of arrays joined): each
    // looks at the clock. A script function's work is counted by its steps.
    if (NativeFunction native = function->native()) {
        checkTimeLimit();
        // Built-ins that call back (join, toString, sort) can nest without
        // a script level between them: an array holding itself.
        checkStack();
        return native(*this, thisValue.objectOrNull(), args);
    }
    countStep();
    const FunctionBody* body = function->body();
    if (!body || m_heldThrow)
        return {};
    enterCall();
    struct CallGuard {
        Vm& vm;
        int version;
        FunctionObject* caller;
        bool callerConstructs;
        ~CallGuard()
        {
            vm.leaveCall();
            vm.leaveVersion(version);
            vm.m_currentFunction = caller;
            vm.m_currentConstructs = callerConstructs;
        }
    } guard{*this, enterVersion(body->block->swfVersion), m_currentFunction, m_currentConstructs};
    FunctionObject* caller = m_currentFunction;
    m_currentFunction = function;
    m_currentConstructs = constructs;

    Object* target = function->baseClip();
    Scope* outer = function->scope();
    // SWF 5 functions have no closures: they see their locals, then the
    // timeline they run on (`this` when that is a clip), then _global.
    if (!versionRules::functionsCloseOverScope(m_swfVersion)) {
        if (auto* clip = dynamic_cast<StageObject*>(thisValue.objectOrNull()))
            target = clip;
        Scope* global = m_realm->globalScope;
        outer = target ? m_heap.make<Scope>(Scope::Kind::Target, target, global) : global;
    }
    Scope* scope = std::exchange(m_spareLocalScope, nullptr);
    if (scope)
        scope->renewLocals(outer);
    else
        scope = m_heap.make<Scope>(Scope::Kind::Local, nullptr, outer);
    auto locals = [&] { return variablesOf(*this, *scope); };
    const std::size_t registerCount = body->isFunction2 ? std::max<std::size_t>(body->registerCount, 1) : 4;
    Activation activation(*this, body->block, &body->constantPool, scope, thisValue, target, registerCount);
    activation.setInFunction();
    Object* thisObject = thisValue.objectOrNull();
    activation.setHomePrototype(home ? home : (thisObject ? thisObject->prototype() : nullptr));

    // Made only for functions that can see it: compilers suppress it in
    // most DefineFunction2 bodies, and calls are the hot path.
    auto makeArguments = [&] {
        return Value(newArguments(args, function, caller));
    };
    auto registers = activation.registers();
    if (!body->isFunction2) {
        if (body->namesArguments)
            locals()->defineValue("arguments", makeArguments(), PropertyFlag::DontEnum);
        for (std::size_t i = 0; i < body->parameters.size(); ++i)
            locals()->set(*this, body->parameters[i].name, argument(args, i));
    } else {
        const std::uint16_t flags = body->flags;
        activation.setFunctionFlags(flags);
        std::size_t next = 1;
        auto preload = [&](const Value& value) {
            if (next < registers.size())
                registers[next] = value;
            ++next;
        };
        // A preloaded register keeps its place even when the value is
        // suppressed; then it holds undefined.
        if (flags & Function2Flag::PreloadThis)
            preload((flags & Function2Flag::SuppressThis) ? Value() : thisValue);
        if (flags & Function2Flag::PreloadArguments)
            preload(makeArguments());
        else if (!(flags & Function2Flag::SuppressArguments))
            locals()->defineValue("arguments", makeArguments(), PropertyFlag::DontEnum);
        if (flags & Function2Flag::PreloadSuper)
            preload((flags & Function2Flag::SuppressSuper)
                        ? Value()
                        : Value(m_heap.make<SuperObject>(thisValue, activation.homePrototype())));
        auto* clip = flags & (Function2Flag::PreloadRoot | Function2Flag::PreloadParent)
                         ? dynamic_cast<StageObject*>(target)
                         : nullptr;
        if (flags & Function2Flag::PreloadRoot)
            preload(clip ? Value(clip->lockedRoot(*this)) : Value());
        // A timeline without a parent (a level's root) preloads no _parent:
        // the registers after it move down one.
        if ((flags & Function2Flag::PreloadParent) && clip && clip->parentObject())
            preload(Value(clip->parentObject()));
        if (flags & Function2Flag::PreloadGlobal)
            preload(Value(m_realm->global));
        for (std::size_t i = 0; i < body->parameters.size(); ++i) {
            const FunctionBody::Parameter& parameter = body->parameters[i];
            if (parameter.reg != 0) {
                if (parameter.reg < registers.size())
                    registers[parameter.reg] = argument(args, i);
            } else {
                locals()->set(*this, parameter.name, argument(args, i));
            }
        }
    }
    const RunResult result = Interpreter::run(activation, body->begin, body->begin + body->size);
    if (!activation.scopesKept())
        m_spareLocalScope = scope;
    return result.kind == RunResult::Kind::Return ? activation.returnValue : Value();
}

Value Vm::callMethod(const Value& object, std::string_view name, std::span<const Value> args)
{
    Object* holder = toObject(object);
    if (!holder)
        return {};
    FunctionObject* method = asFunction(holder->get(*this, name));
    if (!method)
        return {};
    return call(method, Value(holder), args, findHolder(holder, name));
}

Value Vm::construct(FunctionObject* constructor, std::span<const Value> args)
{
    Object* prototype = constructor->get(*this, "prototype").objectOrNull();
    Object* instance = constructor->allocator() ? constructor->allocator()(*this, prototype)
                                                : m_heap.make<Object>(prototype);
    // The constructor is kept on the instance, hidden, as Flash Player does.
    instance->defineValue("__constructor__", Value(constructor), PropertyFlag::Hidden);
    if (versionRules::instancesOwnConstructor(m_swfVersion))
        instance->defineValue("constructor", Value(constructor), PropertyFlag::Hidden);
    if (NativeFunction native = constructor->nativeConstruct()) {
        const Value result = native(*this, instance, args);
        // A built-in that refuses its arguments (a BitmapData too big) says
        // so with null, and `new` then gives undefined, as in Flash Player.
        if (result.isNull())
            return {};
        return result.isObject() ? result : Value(instance);
    }
    m_nextCallConstructs = constructor->body() != nullptr;
    const Value result = call(constructor, Value(instance), args, prototype);
    if (constructor->native() && result.isObject())
        return result;
    return Value(instance);
}

double Vm::convertToNumber(const Value& value)
{
    switch (value.type()) {
    case Value::Type::Undefined:
    case Value::Type::Null:
        return versionRules::undefinedIsNaN(m_swfVersion) ? std::nan("") : 0.0;
    case Value::Type::Boolean:
        return value.asBoolean() ? 1.0 : 0.0;
    case Value::Type::Number:
        return value.asNumber();
    case Value::Type::String:
        // SWF 4 reads the number at the front of a string, and 0 when none.
        if (versionRules::swf4Arithmetic(m_swfVersion)) {
            const double number = parseFloatString(value.asString());
            return std::isnan(number) ? 0.0 : number;
        }
        return stringToNumber(value.asString(), m_swfVersion);
    case Value::Type::Object: {
        const Value primitive = toPrimitive(value, PrimitiveHint::Number);
        return primitive.isObject() ? std::nan("") : toNumber(primitive);
    }
    }
    return std::nan("");
}

std::string Vm::toString(const Value& value)
{
    switch (value.type()) {
    case Value::Type::Undefined:
        return versionRules::undefinedIsNaN(m_swfVersion) ? "undefined" : "";
    case Value::Type::Null:
        return "null";
    case Value::Type::Boolean:
        return value.asBoolean() ? "true" : "false";
    case Value::Type::Number:
        return numberToString(value.asNumber());
    case Value::Type::String:
        return value.asString();
    case Value::Type::Object: {
        Object* object = value.asObject();
        // A display object reads as its target path; a reference whose
        // path reaches nothing any more, as the empty string.
        if (auto* stage = dynamic_cast<StageObject*>(object)) {
            auto* answering = dynamic_cast<StageObject*>(stage->answeringObject());
            return answering ? answering->targetPath() : std::string();
        }
        // A toString that gives anything but a string gives the type.
        Value found;
        if (FunctionObject* method = object->lookup(*this, "toString", found) ? asFunction(found) : nullptr) {
            const Value result = call(method, value, {}, findHolder(object, "toString"));
            if (result.isString())
                return result.asString();
            return "[type Object]";
        }
        return object->typeOfName() == std::string_view("function") ? "[type Function]" : "[type Object]";
    }
    }
    return {};
}

bool Vm::convertToBoolean(const Value& value) const
{
    switch (value.type()) {
    case Value::Type::Undefined:
    case Value::Type::Null:
        return false;
    case Value::Type::Boolean:
        return value.asBoolean();
    case Value::Type::Number:
        return value.asNumber() != 0 && !std::isnan(value.asNumber());
    case Value::Type::String: {
        // Before SWF 7 a string is true when it reads as a non-zero number.
        if (versionRules::stringTruthIsLength(m_swfVersion))
            return !value.asString().empty();
        const double number = stringToNumber(value.asString(), m_swfVersion);
        return number != 0 && !std::isnan(number);
    }
    case Value::Type::Object:
        return true;
    }
    return false;
}

Value Vm::toPrimitive(const Value& value, PrimitiveHint hint)
{
    Object* object = value.objectOrNull();
    if (!object)
        return value;
    if (object->isStageObject() && !object->answeringObject())
        return Value(std::string());
    // One method is asked: toString for a Date without a hint (SWF 6 on),
    // valueOf otherwise. Its result is taken as it is, an object too, and
    // an object without the method reads as undefined (_global has none).
    // Conversions look methods up without __resolve.
    const std::string_view method =
        hint == PrimitiveHint::None && object->isDate() && versionRules::datesPreferStrings(m_swfVersion)
            ? "toString"
            : "valueOf";
    Value found;
    FunctionObject* function = object->lookup(*this, method, found) ? asFunction(found) : nullptr;
    if (!function)
        return {};
    return call(function, value, {}, findHolder(object, method));
}

Object* Vm::toObject(const Value& value)
{
    switch (value.type()) {
    case Value::Type::Undefined:
    case Value::Type::Null:
        return nullptr;
    case Value::Type::Boolean:
        return m_heap.make<PrimitiveObject>(m_realm->prototypes.boolean, value);
    case Value::Type::Number:
        return m_heap.make<PrimitiveObject>(m_realm->prototypes.number, value);
    case Value::Type::String:
        return m_heap.make<PrimitiveObject>(m_realm->prototypes.string, value);
    case Value::Type::Object:
        return value.asObject();
    }
    return nullptr;
}

double Vm::toInteger(const Value& value)
{
    const double number = toNumber(value);
    if (std::isnan(number))
        return 0;
    return std::trunc(number);
}

bool Vm::strictlyEquals(const Value& a, const Value& b)
{
    if (a.identical(b))
        return true;
    auto* left = a.isObject() ? dynamic_cast<StageObject*>(a.asObject()->answeringObject()) : nullptr;
    auto* right = b.isObject() ? dynamic_cast<StageObject*>(b.asObject()->answeringObject()) : nullptr;
    return left && right && (left == right || left->targetPath() == right->targetPath());
}

bool Vm::looselyEquals(const Value& a, const Value& b)
{
    if (a.type() == b.type()) {
        // Flash Player takes two NaNs as equal here, unlike ECMA.
        if (a.isNumber())
            return a.asNumber() == b.asNumber() || (std::isnan(a.asNumber()) && std::isnan(b.asNumber()));
        // SWF 5 compares two different objects by their values.
        if (a.isObject() && versionRules::objectsEqualByValue(m_swfVersion) && a.asObject() != b.asObject()) {
            const Value left = toPrimitive(a, PrimitiveHint::Number);
            const Value right = toPrimitive(b, PrimitiveHint::Number);
            return !left.isObject() && !right.isObject() && looselyEquals(left, right);
        }
        return strictlyEquals(a, b);
    }
    if (a.isNullish() && b.isNullish())
        return true;
    // An object without valueOf (_global) reads as undefined, so equals null.
    if (a.isNullish() || b.isNullish()) {
        const Value& other = a.isNullish() ? b : a;
        return other.isObject() && !other.asObject()->isStageObject() && toPrimitive(other).isNullish();
    }
    if (a.isNumber() && b.isString())
        return a.asNumber() == toNumber(b);
    if (a.isString() && b.isNumber())
        return toNumber(a) == b.asNumber();
    if (a.isBoolean())
        return looselyEquals(Value(toNumber(a)), b);
    if (b.isBoolean())
        return looselyEquals(a, Value(toNumber(b)));
    // An object against a primitive compares by valueOf alone: one whose
    // valueOf gives an object (Object's own gives the object) equals no
    // primitive, and its toString is not asked.
    if (a.isObject() && !b.isObject()) {
        const Value primitive = toPrimitive(a);
        return !primitive.isObject() && looselyEquals(primitive, b);
    }
    if (b.isObject() && !a.isObject()) {
        const Value primitive = toPrimitive(b);
        return !primitive.isObject() && looselyEquals(a, primitive);
    }
    return false;
}

Value Vm::lessThan(const Value& a, const Value& b)
{
    if (a.isNumber() && b.isNumber()) {
        if (std::isnan(a.asNumber()) || std::isnan(b.asNumber()))
            return {};
        return Value(a.asNumber() < b.asNumber());
    }
    // An object whose valueOf gives an object compares as false at once,
    // before the other side converts; a display object reads as NaN.
    const Value left = toPrimitive(a, PrimitiveHint::Number);
    if (left.isObject())
        return left.asObject()->isStageObject() ? Value() : Value(false);
    const Value right = toPrimitive(b, PrimitiveHint::Number);
    if (right.isObject())
        return right.asObject()->isStageObject() ? Value() : Value(false);
    if (left.isString() && right.isString())
        return Value(left.asString() < right.asString());
    const double l = toNumber(left);
    const double r = toNumber(right);
    if (std::isnan(l) || std::isnan(r))
        return {};
    return Value(l < r);
}

std::string Vm::typeOf(const Value& value) const
{
    switch (value.type()) {
    case Value::Type::Undefined:
        return "undefined";
    case Value::Type::Null:
        return "null";
    case Value::Type::Boolean:
        return "boolean";
    case Value::Type::Number:
        return "number";
    case Value::Type::String:
        return "string";
    case Value::Type::Object:
        return value.asObject()->typeOfName();
    }
    return "undefined";
}

Object* Vm::newObject()
{
    return m_heap.make<Object>(m_realm->prototypes.object);
}

FunctionObject* Vm::newNative(NativeFunction function, NativeFunction construct, Allocator allocator)
{
    return m_heap.make<FunctionObject>(m_realm->prototypes.function, function, construct, allocator);
}

FunctionObject* Vm::newScriptFunction(std::shared_ptr<const FunctionBody> body, Scope* scope, Object* baseClip)
{
    auto* function = m_heap.make<FunctionObject>(m_realm->prototypes.function, std::move(body), scope, baseClip);
    Object* prototype = newObject();
    prototype->defineValue("constructor", Value(function), PropertyFlag::DontEnum);
    function->defineValue("prototype", Value(prototype), PropertyFlag::DontEnum);
    return function;
}

FunctionObject* Vm::defineMethod(Object* target, std::string_view name, NativeFunction function,
                                 std::uint16_t flags)
{
    FunctionObject* method = newNative(function);
    target->defineValue(name, Value(method), flags);
    return method;
}

FunctionObject* Vm::defineClass(std::string_view name, Object* prototype, NativeFunction call,
                                NativeFunction construct, Allocator allocator)
{
    FunctionObject* constructor = newNative(call, construct, allocator);
    constructor->defineValue("prototype", Value(prototype), PropertyFlag::Hidden);
    prototype->defineValue("constructor", Value(constructor), PropertyFlag::Hidden);
    if (!name.empty())
        m_realm->global->defineValue(name, Value(constructor), PropertyFlag::DontEnum);
    return constructor;
}

Object* Vm::newError(std::string_view message)
{
    Object* error = m_heap.make<Object>(m_realm->prototypes.error);
    error->set(*this, "message", Value(message));
    return error;
}

void Vm::reportUnimplemented(std::string_view what)
{
    if (std::find(m_reported.begin(), m_reported.end(), what) != m_reported.end())
        return;
    m_reported.emplace_back(what);
    m_host.diagnostic("not implemented: " + std::string(what));
}

} // namespace vdn::avm1
