// Push and the records that move values between the stack, the registers
// and the constant pool.
#include "engine/avm1/Activation.h"
#include "engine/avm1/ActionCodes.h"
#include "engine/avm1/Interpreter.h"
#include "engine/avm1/Vm.h"
#include "engine/swf/Reader.h"

#include <bit>
#include <cstring>

namespace vdn::avm1 {

namespace {

Value constantAt(Activation& activation, std::size_t index)
{
    const ConstantPool& pool = activation.constantPool();
    if (!pool || index >= pool->size()) {
        // Flash Player pushes undefined for an index past the pool.
        activation.vm().host().diagnostic("constant pool index " + std::to_string(index) + " past the pool");
        return {};
    }
    return (*pool)[index];
}

Flow actionPush(Activation& activation, ActionRecord& record)
{
    swf::Reader reader = payloadReader(record);
    while (!reader.atEnd()) {
        const std::uint8_t type = reader.readU8();
        switch (type) {
        case 0:
            activation.push(Value(activation.vm().textOfActions(reader.readString())));
            break;
        case 1:
            activation.push(Value(static_cast<double>(reader.readFloat())));
            break;
        case 2:
            activation.push(Value::null());
            break;
        case 3:
            activation.push(Value());
            break;
        case 4: {
            const Value* reg = activation.registerAt(reader.readU8());
            activation.push(reg ? *reg : Value());
            break;
        }
        case 5:
            activation.push(Value(reader.readU8() != 0));
            break;
        case 6: {
            // The two 32-bit halves of the double are stored high half first.
            const std::uint64_t high = reader.readU32();
            const std::uint64_t low = reader.readU32();
            activation.push(Value(std::bit_cast<double>((high << 32) | low)));
            break;
        }
        case 7:
            activation.push(Value(static_cast<double>(reader.readS32())));
            break;
        case 8:
            activation.push(constantAt(activation, reader.readU8()));
            break;
        case 9:
            activation.push(constantAt(activation, reader.readU16()));
            break;
        default:
            // An unknown type leaves the size of its value unknown: the rest
            // of the record cannot be read.
            activation.vm().host().diagnostic("push of unknown value type " + std::to_string(type));
            return Flow::Continue;
        }
    }
    return Flow::Continue;
}

Flow actionPop(Activation& activation, ActionRecord&)
{
    activation.pop();
    return Flow::Continue;
}

Flow actionPushDuplicate(Activation& activation, ActionRecord&)
{
    Value value = activation.pop();
    activation.push(value);
    activation.push(std::move(value));
    return Flow::Continue;
}

Flow actionStackSwap(Activation& activation, ActionRecord&)
{
    Value a = activation.pop();
    Value b = activation.pop();
    activation.push(std::move(a));
    activation.push(std::move(b));
    return Flow::Continue;
}

Flow actionStoreRegister(Activation& activation, ActionRecord& record)
{
    swf::Reader reader = payloadReader(record);
    const std::uint8_t index = reader.readU8();
    Value value = activation.pop();
    if (Value* reg = activation.registerAt(index))
        *reg = value;
    activation.push(std::move(value));
    return Flow::Continue;
}

Flow actionConstantPool(Activation& activation, ActionRecord& record)
{
    swf::Reader reader = payloadReader(record);
    const std::uint16_t count = reader.readU16();
    reader.requireCount(count, 1, "constants");
    auto pool = std::make_shared<std::vector<Value>>();
    pool->reserve(count);
    for (std::uint16_t i = 0; i < count; ++i)
        // Constants are nearly always names: interned once here, each use
        // as a name is a pointer compare.
        pool->emplace_back(Name::intern(activation.vm().textOfActions(reader.readString())));
    activation.setConstantPool(std::move(pool));
    return Flow::Continue;
}

} // namespace

void registerStackActions(HandlerTable& table)
{
    setHandler(table, ActionCode::Push, &actionPush);
    setHandler(table, ActionCode::Pop, &actionPop);
    setHandler(table, ActionCode::PushDuplicate, &actionPushDuplicate);
    setHandler(table, ActionCode::StackSwap, &actionStackSwap);
    setHandler(table, ActionCode::StoreRegister, &actionStoreRegister);
    setHandler(table, ActionCode::ConstantPool, &actionConstantPool);
}

} // namespace vdn::avm1
