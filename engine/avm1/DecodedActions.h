#pragma once

#include "engine/avm1/Value.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace vdn::avm1 {

class Vm;

// A record's place in its block: its code, its payload checked against the
// block, and where the record after it starts.
struct RecordBounds {
    std::uint8_t code = 0;
    std::span<const std::uint8_t> payload;
    std::size_t next = 0;
};

// Reads the record at `position`; a length past the block is a fault.
RecordBounds readRecordBounds(const std::vector<std::uint8_t>& bytes, std::size_t position);

// One value of a Push record as read from it: a value, or where the value
// is found when the record runs (a register, the constant pool then in
// force), or a type the player does not know, which ends the record.
struct PushedItem {
    enum class Kind : std::uint8_t { Literal, Register, Constant, UnknownType };
    Kind kind = Kind::Literal;
    std::uint16_t index = 0;
    Value value;
};

// Reads a Push payload that starts at `offset` in its block. Strings are
// converted as the running code's version and the VM's code page say, and
// interned, since pushed strings are mostly names.
std::vector<PushedItem> decodePush(Vm& vm, std::span<const std::uint8_t> payload, std::size_t offset);

// One record as the interpreter runs it: its bounds, what it counts of the
// script's work, and what its payload says when that is read once for all
// runs.
struct DecodedRecord {
    RecordBounds bounds;
    // A record's work grows with its payload (a constant pool of 65,535
    // names interned, a push of thousands of values): it counts a step for
    // every 64 bytes, so 256 costly records cannot run for seconds between
    // two looks at the clock.
    std::uint32_t steps = 1;
    // Jump and If: the branch offset; empty when the payload is too short
    // for one, which the record's handler then reports as it reads it.
    std::optional<std::int16_t> branchOffset;
    // DefineFunction: whether the code of its body may name `arguments`
    // (ArgumentsReach.h), read from the bytes once for all runs.
    bool bodyMayNameArguments = true;
    // Push: its values.
    std::vector<PushedItem> pushed;
    // A Push whose last value is a name (a literal string or a constant)
    // and whose next record is GetVariable: the push reads the variable at
    // once, when the GetVariable belongs to the same run, rather than
    // leaving the name for the GetVariable to take. The name of a literal
    // is kept made.
    bool readsVariable = false;
    Name variable;
};

// Decodes the record at `offset` of `bytes` for `vm`.
DecodedRecord decodeRecord(Vm& vm, const std::vector<std::uint8_t>& bytes, std::size_t offset);

// The records of one action block, each decoded the first time a run
// reaches its offset and kept with the block, so that a loop reads its
// records and the values it pushes once. Records are found by their offset,
// as a branch may land anywhere, even inside another record: a table of
// one pointer per byte of the block (eight times the block's own size) holds
// where each decoded record is. A record that fails to decode is not kept,
// so it fails again, at the same point, each time it is reached.
class DecodedActions {
public:
    // Whether runs on `vm` keep their records here: the first VM to run the
    // block claims it, as the interned strings of its pushes are that VM's.
    bool claim(const Vm& vm, std::size_t blockSize)
    {
        if (!m_vm) {
            m_vm = &vm;
            m_recordAt.assign(blockSize, nullptr);
        }
        return m_vm == &vm;
    }

    // The record at `offset` for the VM that claimed the block.
    const DecodedRecord& at(Vm& vm, const std::vector<std::uint8_t>& bytes, std::size_t offset)
    {
        if (const DecodedRecord* known = m_recordAt[offset])
            return *known;
        return keep(decodeRecord(vm, bytes, offset), offset);
    }

private:
    static constexpr std::size_t ChunkShift = 6;
    static constexpr std::size_t ChunkSize = std::size_t{1} << ChunkShift;

    const DecodedRecord& keep(DecodedRecord decoded, std::size_t offset);

    const Vm* m_vm = nullptr;
    // The record at each offset, or null while it is not decoded.
    std::vector<const DecodedRecord*> m_recordAt;
    // Records in chunks that never move, so a record stays in place while
    // calls and nested blocks decode more of the block.
    std::vector<std::unique_ptr<DecodedRecord[]>> m_chunks;
    std::size_t m_count = 0;
};

} // namespace vdn::avm1
