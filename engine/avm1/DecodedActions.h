#pragma once

#include "engine/avm1/Value.h"

#include <cstddef>
#include <cstdint>
#include <memory>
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

// The records of one action block, each decoded the first time a run
// reaches its offset and kept with the block, so that a loop reads its
// records and the values it pushes once. Records are found by their offset,
// as a branch may land anywhere, even inside another record: a table of
// one pointer per byte of the block (eight times the block's own size) holds
// where each decoded record is. A record that fails to decode is not kept,
// so it fails again, at the same point, each time it is reached.
class DecodedActions {
public:
    struct Record {
        RecordBounds bounds;
        bool isPush = false;
        std::vector<PushedItem> pushed;
    };

    // The record at `offset` of `bytes`. Null when another VM decoded the
    // block first: strings are that VM's, and the caller reads the record.
    const Record* at(Vm& vm, const std::vector<std::uint8_t>& bytes, std::size_t offset)
    {
        if (m_vm == &vm && offset < m_recordAt.size())
            if (const Record* known = m_recordAt[offset])
                return known;
        return decode(vm, bytes, offset);
    }

private:
    static constexpr std::size_t ChunkShift = 6;
    static constexpr std::size_t ChunkSize = std::size_t{1} << ChunkShift;

    const Record* decode(Vm& vm, const std::vector<std::uint8_t>& bytes, std::size_t offset);
    Record& record(std::size_t index)
    {
        return m_chunks[index >> ChunkShift][index & (ChunkSize - 1)];
    }

    const Vm* m_vm = nullptr;
    // The record at each offset, or null while it is not decoded.
    std::vector<const Record*> m_recordAt;
    // Records in chunks that never move, so a record stays in place while
    // calls and nested blocks decode more of the block.
    std::vector<std::unique_ptr<Record[]>> m_chunks;
    std::size_t m_count = 0;
};

} // namespace vdn::avm1
