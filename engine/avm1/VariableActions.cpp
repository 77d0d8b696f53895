// Variables: get, set, define, delete, and the path of a display object.
#include "engine/avm1/Activation.h"
#include "engine/avm1/Interpreter.h"
#include "engine/avm1/NameText.h"
#include "engine/avm1/Scope.h"
#include "engine/avm1/StageObject.h"
#include "engine/avm1/Variables.h"
#include "engine/avm1/Vm.h"

namespace vdn::avm1 {

namespace {

Flow actionGetVariable(Activation& activation, ActionRecord&)
{
    const Name name = nameOf(activation.vm(), activation.pop());
    activation.push(getVariable(activation, name));
    return Flow::Continue;
}

Flow actionSetVariable(Activation& activation, ActionRecord&)
{
    const Value value = activation.pop();
    const Name name = nameOf(activation.vm(), activation.pop());
    setVariable(activation, name, value);
    return Flow::Continue;
}

Flow actionDefineLocal(Activation& activation, ActionRecord&)
{
    const Value value = activation.pop();
    const std::string name = activation.vm().toString(activation.pop());
    defineLocal(activation, name, value);
    return Flow::Continue;
}

// `var name;` leaves a variable that already exists alone.
Flow actionDefineLocal2(Activation& activation, ActionRecord&)
{
    Vm& vm = activation.vm();
    const std::string name = vm.toString(activation.pop());
    for (Scope* scope = activation.scope(); scope; scope = scope->parent()) {
        if (scope->kind() == Scope::Kind::With)
            continue;
        Object* variables = variablesOf(vm, *scope);
        if (variables && !variables->hasOwn(vm, name))
            variables->set(vm, name, Value());
        break;
    }
    return Flow::Continue;
}

Flow actionDelete(Activation& activation, ActionRecord&)
{
    Vm& vm = activation.vm();
    const std::string name = vm.toString(activation.pop());
    const Value holder = activation.pop();
    Object* object = holder.objectOrNull();
    activation.push(Value(object && object->remove(vm, name)));
    return Flow::Continue;
}

Flow actionDelete2(Activation& activation, ActionRecord&)
{
    Vm& vm = activation.vm();
    const std::string name = vm.toString(activation.pop());
    for (Scope* scope = activation.scope(); scope; scope = scope->parent()) {
        if (scope->object() && scope->object()->has(vm, name)) {
            activation.push(Value(scope->object()->remove(vm, name)));
            return Flow::Continue;
        }
    }
    activation.push(Value(false));
    return Flow::Continue;
}

Flow actionTargetPath(Activation& activation, ActionRecord&)
{
    const Value value = activation.pop();
    if (auto* stage = dynamic_cast<StageObject*>(value.objectOrNull()))
        activation.push(Value(stage->targetPath()));
    else
        activation.push(Value());
    return Flow::Continue;
}

} // namespace

void registerVariableActions(HandlerTable& table)
{
    setHandler(table, ActionCode::GetVariable, &actionGetVariable);
    setHandler(table, ActionCode::SetVariable, &actionSetVariable);
    setHandler(table, ActionCode::DefineLocal, &actionDefineLocal);
    setHandler(table, ActionCode::DefineLocal2, &actionDefineLocal2);
    setHandler(table, ActionCode::Delete, &actionDelete);
    setHandler(table, ActionCode::Delete2, &actionDelete2);
    setHandler(table, ActionCode::TargetPath, &actionTargetPath);
}

} // namespace vdn::avm1
