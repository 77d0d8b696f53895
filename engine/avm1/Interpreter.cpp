#include "engine/avm1/Interpreter.h"

#include "engine/avm1/Activation.h"
#include "engine/avm1/Vm.h"
#include "engine/avm1/VmError.h"
#include "engine/swf/Reader.h"

#include <string>

namespace vdn::avm1 {

namespace {

// Flash Player skips records it does not know; so do we, telling the
// developer once.
Flow unknownAction(Activation& activation, ActionRecord& record)
{
    char name[32];
    std::snprintf(name, sizeof name, "action 0x%02X", record.code());
    activation.vm().reportUnimplemented(name);
    return Flow::Continue;
}

HandlerTable buildTable()
{
    HandlerTable table;
    table.fill(&unknownAction);
    registerStackActions(table);
    registerArithmeticActions(table);
    registerStringActions(table);
    registerVariableActions(table);
    registerControlActions(table);
    registerObjectActions(table);
    registerTimelineActions(table);
    return table;
}

const HandlerTable& handlers()
{
    static const HandlerTable table = buildTable();
    return table;
}

// The action loop, given how the record at a position is found.
template <typename RecordAt>
RunResult runRecords(Activation& activation, std::size_t begin, std::size_t end, RecordAt recordAt)
{
    const HandlerTable& table = handlers();
    Vm& vm = activation.vm();
    std::size_t position = begin;
    while (position < end) {
        const DecodedRecord& decoded = recordAt(position);
        const std::uint8_t code = decoded.bounds.code;
        if (code == 0)
            return {RunResult::Kind::End, 0};
        vm.countStep(decoded.steps);
        ActionRecord record{&decoded, position, decoded.bounds.next, end};
        const Flow flow = table[code](activation, record);
        // An exception from script the action called waits for the action
        // to end (Vm::throwHeld).
        if (vm.throwHeld()) [[unlikely]]
            vm.raiseHeldThrow();
        if (flow == Flow::Return)
            return {RunResult::Kind::Return, 0};
        position = record.next;
        if (position < begin || position > end)
            return {RunResult::Kind::BranchOut, position};
    }
    return {RunResult::Kind::End, 0};
}

} // namespace

swf::Reader payloadReader(const ActionRecord& record)
{
    return swf::Reader(record.payload(), record.offset + 3, "action record");
}

RunResult Interpreter::run(Activation& activation, std::size_t begin, std::size_t end)
{
    const std::vector<std::uint8_t>& bytes = activation.block().bytes;
    DecodedActions& decodedActions = activation.block().decoded;
    Vm& vm = activation.vm();
    if (decodedActions.claim(vm, bytes.size()))
        return runRecords(activation, begin, end, [&](std::size_t position) -> const DecodedRecord& {
            return decodedActions.at(vm, bytes, position);
        });
    // A block another VM decoded first is read afresh at every record.
    DecodedRecord readNow;
    return runRecords(activation, begin, end, [&](std::size_t position) -> const DecodedRecord& {
        readNow = decodeRecord(vm, bytes, position);
        return readNow;
    });
}

void Interpreter::branch(Activation& activation, ActionRecord& record, std::int32_t offset)
{
    const auto target = static_cast<std::int64_t>(record.next) + offset;
    if (target < 0 || target > static_cast<std::int64_t>(activation.block().bytes.size()))
        throw VmError(VmErrorKind::MalformedActions, "branch at offset " + std::to_string(record.offset)
                                                         + " leaves its action block");
    record.next = static_cast<std::size_t>(target);
}

Flow Interpreter::runNested(Activation& activation, ActionRecord& record, std::size_t begin, std::size_t size)
{
    const std::size_t blockSize = activation.block().bytes.size();
    if (begin > blockSize || blockSize - begin < size)
        throw VmError(VmErrorKind::MalformedActions, "block at offset " + std::to_string(record.offset)
                                                         + " runs past its action block");
    const RunResult result = run(activation, begin, begin + size);
    switch (result.kind) {
    case RunResult::Kind::End:
        record.next = begin + size;
        return Flow::Continue;
    case RunResult::Kind::Return:
        return Flow::Return;
    case RunResult::Kind::BranchOut:
        record.next = result.target;
        return Flow::Continue;
    }
    return Flow::Continue;
}

} // namespace vdn::avm1
