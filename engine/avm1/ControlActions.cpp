// Branches, function definitions and calls, with, try/catch/finally, throw.
#include "engine/avm1/Activation.h"
#include "engine/avm1/ArgumentsReach.h"
#include "engine/avm1/FunctionObject.h"
#include "engine/avm1/Interpreter.h"
#include "engine/avm1/NameText.h"
#include "engine/avm1/Scope.h"
#include "engine/avm1/SuperObject.h"
#include "engine/avm1/Variables.h"
#include "engine/avm1/Vm.h"
#include "engine/avm1/VmError.h"
#include "engine/swf/Reader.h"

namespace vdn::avm1 {

namespace {

// The offset as decoded, or the fault of a payload too short for one.
std::int16_t branchOffset(const ActionRecord& record)
{
    if (const std::optional<std::int16_t>& offset = record.decoded->branchOffset)
        return *offset;
    return payloadReader(record).readS16();
}

Flow actionJump(Activation& activation, ActionRecord& record)
{
    Interpreter::branch(activation, record, branchOffset(record));
    return Flow::Continue;
}

Flow actionIf(Activation& activation, ActionRecord& record)
{
    const std::int16_t offset = branchOffset(record);
    if (activation.vm().toBoolean(activation.pop()))
        Interpreter::branch(activation, record, offset);
    return Flow::Continue;
}

// The body follows the record; the run continues after it.
void takeBody(Activation& activation, ActionRecord& record, FunctionBody& body, std::uint16_t codeSize)
{
    const std::size_t blockSize = activation.block().bytes.size();
    if (record.next > blockSize || blockSize - record.next < codeSize)
        throw VmError(VmErrorKind::MalformedActions, "function at offset " + std::to_string(record.offset)
                                                         + " runs past its action block");
    body.block = activation.blockPointer();
    body.begin = record.next;
    body.size = codeSize;
    body.constantPool = activation.constantPool();
    record.next += codeSize;
}

void publishFunction(Activation& activation, std::shared_ptr<FunctionBody> body)
{
    Vm& vm = activation.vm();
    const std::string name = body->name;
    activation.keepScopes();
    FunctionObject* function =
        vm.newScriptFunction(std::move(body), activation.scope(), activation.target());
    if (name.empty())
        activation.push(Value(function));
    else
        defineLocal(activation, name, Value(function));
}

Flow actionDefineFunction(Activation& activation, ActionRecord& record)
{
    swf::Reader reader = payloadReader(record);
    auto body = std::make_shared<FunctionBody>();
    body->name = activation.vm().textOfActions(reader.readString());
    const std::uint16_t parameterCount = reader.readU16();
    reader.requireCount(parameterCount, 1, "parameters");
    for (std::uint16_t i = 0; i < parameterCount; ++i)
        body->parameters.push_back({0, activation.vm().textOfActions(reader.readString())});
    takeBody(activation, record, *body, reader.readU16());
    body->namesArguments =
        record.decoded->bodyMayNameArguments || poolMentionsArguments(body->constantPool.get());
    publishFunction(activation, std::move(body));
    return Flow::Continue;
}

Flow actionDefineFunction2(Activation& activation, ActionRecord& record)
{
    swf::Reader reader = payloadReader(record);
    auto body = std::make_shared<FunctionBody>();
    body->isFunction2 = true;
    body->name = activation.vm().textOfActions(reader.readString());
    const std::uint16_t parameterCount = reader.readU16();
    body->registerCount = reader.readU8();
    body->flags = reader.readU16();
    reader.requireCount(parameterCount, 2, "parameters");
    for (std::uint16_t i = 0; i < parameterCount; ++i) {
        FunctionBody::Parameter parameter;
        parameter.reg = reader.readU8();
        parameter.name = activation.vm().textOfActions(reader.readString());
        body->parameters.push_back(std::move(parameter));
    }
    takeBody(activation, record, *body, reader.readU16());
    publishFunction(activation, std::move(body));
    return Flow::Continue;
}

// A plain call `f(args)`: a function found on a `with` object or a timeline
// gets that object as `this`; otherwise `this` is the current timeline.
Flow actionCallFunction(Activation& activation, ActionRecord&)
{
    Vm& vm = activation.vm();
    const Name interned = nameOf(vm, activation.pop());
    const std::string_view name = interned.text();
    const ValueBuffer args = activation.popArguments(vm.toNumber(activation.pop()));
    Value thisValue = activation.target() ? Value(activation.target()) : Value();
    Value callee;
    bool found = false;
    if (!interned.isPath() && name != "this") {
        for (Scope* scope = activation.scope(); scope; scope = scope->parent()) {
            Object* object = scope->object();
            if (object && object->lookup(vm, interned, callee)) {
                if (scope->kind() == Scope::Kind::With || scope->kind() == Scope::Kind::Target)
                    thisValue = Value(object);
                found = true;
                break;
            }
        }
    }
    // A function named by a path runs on the object the path reaches.
    if (!found) {
        Object* holder = nullptr;
        callee = getVariable(activation, interned, &holder);
        if (holder)
            thisValue = Value(holder);
    }
    if (FunctionObject* function = asFunction(callee))
        activation.push(vm.call(function, thisValue, args));
    else if (auto* super = dynamic_cast<SuperObject*>(callee.objectOrNull()))
        activation.push(callOnSuper(activation, *super, Value(), args));
    else
        activation.push(Value());
    return Flow::Continue;
}

Flow actionReturn(Activation& activation, ActionRecord&)
{
    activation.returnValue = activation.pop();
    return Flow::Return;
}

Flow actionWith(Activation& activation, ActionRecord& record)
{
    swf::Reader reader = payloadReader(record);
    const std::uint16_t size = reader.readU16();
    Vm& vm = activation.vm();
    Object* object = vm.toObject(activation.pop());
    // with(undefined) and with(null) pass over their body.
    if (!object) {
        if (record.next > activation.block().bytes.size() || activation.block().bytes.size() - record.next < size)
            throw VmError(VmErrorKind::MalformedActions, "with body runs past its action block");
        record.next += size;
        return Flow::Continue;
    }
    Scope* outer = activation.scope();
    activation.setScope(vm.heap().make<Scope>(Scope::Kind::With, object, outer));
    const Flow flow = Interpreter::runNested(activation, record, record.next, size);
    activation.setScope(outer);
    return flow;
}

// try / catch / finally. The finally block runs however the try and catch
// blocks end: normally, by return, by a branch out, or by a throw, which
// goes on after it. Limits of the VM are not script exceptions and pass.
Flow actionTry(Activation& activation, ActionRecord& record)
{
    swf::Reader reader = payloadReader(record);
    const std::uint8_t flags = reader.readU8();
    const bool hasCatch = flags & 0x01;
    const bool hasFinally = flags & 0x02;
    const bool catchInRegister = flags & 0x04;
    const std::uint16_t trySize = reader.readU16();
    const std::uint16_t catchSize = reader.readU16();
    const std::uint16_t finallySize = reader.readU16();
    std::string catchName;
    std::uint8_t catchRegister = 0;
    if (catchInRegister)
        catchRegister = reader.readU8();
    else
        catchName = activation.vm().textOfActions(reader.readString());

    const std::size_t tryBegin = record.next;
    const std::size_t catchBegin = tryBegin + trySize;
    const std::size_t finallyBegin = catchBegin + catchSize;
    const std::size_t after = finallyBegin + finallySize;
    if (after > activation.block().bytes.size())
        throw VmError(VmErrorKind::MalformedActions, "try at offset " + std::to_string(record.offset)
                                                         + " runs past its action block");

    Scope* scope = activation.scope();
    // A throw takes back what the try block pushed, as Flash Player does.
    const std::size_t stackAtTry = activation.stackSize();
    Flow flow = Flow::Continue;
    std::optional<ScriptThrow> pending;
    ActionRecord body = record;
    try {
        flow = Interpreter::runNested(activation, body, tryBegin, trySize);
    } catch (ScriptThrow& thrown) {
        activation.setScope(scope);
        activation.truncateStack(stackAtTry);
        if (!hasCatch) {
            pending = std::move(thrown);
        } else {
            if (catchInRegister) {
                if (Value* reg = activation.registerAt(catchRegister))
                    *reg = thrown.value;
            } else {
                defineLocal(activation, catchName, thrown.value);
            }
            body = record;
            try {
                flow = Interpreter::runNested(activation, body, catchBegin, catchSize);
            } catch (ScriptThrow& again) {
                activation.setScope(scope);
                pending = std::move(again);
            }
        }
    }
    const bool leftEarly = flow == Flow::Return || (body.next != catchBegin && body.next != finallyBegin);
    if (hasFinally) {
        const Value returned = activation.returnValue;
        ActionRecord finallyRecord = record;
        if (Interpreter::runNested(activation, finallyRecord, finallyBegin, finallySize) == Flow::Return)
            return Flow::Return;
        if (finallyRecord.next != after) {
            record.next = finallyRecord.next;
            return Flow::Continue;
        }
        activation.returnValue = returned;
    }
    if (pending)
        throw std::move(*pending);
    if (flow == Flow::Return)
        return Flow::Return;
    record.next = leftEarly ? body.next : after;
    return Flow::Continue;
}

Flow actionThrow(Activation& activation, ActionRecord&)
{
    throw ScriptThrow{activation.pop()};
}

} // namespace

void registerControlActions(HandlerTable& table)
{
    setHandler(table, ActionCode::Jump, &actionJump);
    setHandler(table, ActionCode::If, &actionIf);
    setHandler(table, ActionCode::DefineFunction, &actionDefineFunction);
    setHandler(table, ActionCode::DefineFunction2, &actionDefineFunction2);
    setHandler(table, ActionCode::CallFunction, &actionCallFunction);
    setHandler(table, ActionCode::Return, &actionReturn);
    setHandler(table, ActionCode::With, &actionWith);
    setHandler(table, ActionCode::Try, &actionTry);
    setHandler(table, ActionCode::Throw, &actionThrow);
}

} // namespace vdn::avm1
