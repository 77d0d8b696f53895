/*
 * Decodes the records of an action block so that later runs need not read their bytes again.
 * decodeRecord finds a record's limits with readRecordBounds, then reads the parts of the payload
 * that stay the same in every run, such as pushed values and branch offsets. DecodedActions::keep
 * stores the result and enters it in the offset table that at looks in first. Malformed bounds
 * throw before anything is stored.
 */
#include "engine/avm1/DecodedActions.h"

#include "engine/avm1/ActionCodes.h"
#include "engine/avm1/ArgumentsReach.h"
#include "engine/avm1/Vm.h"
#include "engine/avm1/VmError.h"
#include "engine/swf/Reader.h"

#include <bit>
#include <string>

namespace vdn::avm1 {

// A code below 0x80 is a record of one byte; others have a 16-bit length, low byte first, and a
// payload. The bytes 96 02 00 08 01 at position 10 give a payload of 2 bytes at 13 and the next
// record at 15. The position must lie inside the block, since the code is read without a check.
RecordBounds readRecordBounds(const std::vector<std::uint8_t>& bytes, std::size_t position)
{
    RecordBounds bounds;
    bounds.code = bytes[position];
    if (bounds.code < 0x80) {
        bounds.next = position + 1;
        return bounds;
    }
    if (bytes.size() - position < 3)
        throw VmError(VmErrorKind::MalformedActions,
                      "action at offset " + std::to_string(position) + ": length cut off");
    const std::size_t length = bytes[position + 1] | (bytes[position + 2] << 8);
    // The check above leaves at least 3 bytes, so this subtraction cannot wrap below zero.
    if (bytes.size() - position - 3 < length)
        throw VmError(VmErrorKind::MalformedActions, "action at offset " + std::to_string(position) + ": "
                                                         + std::to_string(length) + " bytes declared, "
                                                         + std::to_string(bytes.size() - position - 3) + " left");
    // The payload is a view into the block's bytes, which must stay alive and unmoved as long as
    // the record is used.
    bounds.payload = std::span(bytes).subspan(position + 3, length);
    bounds.next = position + 3 + length;
    return bounds;
}

std::vector<PushedItem> decodePush(Vm& vm, std::span<const std::uint8_t> payload, std::size_t offset)
{
    using Kind = PushedItem::Kind;
    std::vector<PushedItem> items;
    swf::Reader reader(payload, offset, "action record");
    while (!reader.atEnd()) {
        const std::uint8_t type = reader.readU8();
        // A new item starts as a literal undefined. Type 3 therefore needs no work below, and
        // types that set only a kind and index leave the value undefined.
        PushedItem& item = items.emplace_back();
        switch (type) {
        case 0:
            item.value = Value(Name::intern(vm.textOfActions(reader.readString())));
            break;
        case 1:
            item.value = Value(static_cast<double>(reader.readFloat()));
            break;
        case 2:
            item.value = Value::null();
            break;
        case 3:
            break;
        case 4:
            item.kind = Kind::Register;
            item.index = reader.readU8();
            break;
        case 5:
            item.value = Value(reader.readU8() != 0);
            break;
        case 6: {
            // The two 32-bit halves of the double are stored high half first.
            const std::uint64_t high = reader.readU32();
            const std::uint64_t low = reader.readU32();
            // For example, a high half of 0x3FF00000 and a low half of 0 give 1.0.
            item.value = Value(std::bit_cast<double>((high << 32) | low));
            break;
        }
        case 7:
            item.value = Value(static_cast<double>(reader.readS32()));
            break;
        case 8:
            item.kind = Kind::Constant;
            // The index is not checked against a pool here, because the pool is known only when
            // the record runs. Type 8 reaches constants 0 to 255, type 9 up to 65,535.
            item.index = reader.readU8();
            break;
        case 9:
            item.kind = Kind::Constant;
            item.index = reader.readU16();
            break;
        default:
            // An unknown type leaves the size of its value unknown: the rest
            // of the record cannot be read.
            item.kind = Kind::UnknownType;
            item.index = type;
            return items;
        }
    }
    return items;
}

DecodedRecord decodeRecord(Vm& vm, const std::vector<std::uint8_t>& bytes, std::size_t offset)
{
    DecodedRecord decoded;
    decoded.bounds = readRecordBounds(bytes, offset);
    // A payload of 63 bytes counts 1 step, one of 64 counts 2, and the largest, 65,535 bytes,
    // counts 1024.
    decoded.steps = 1 + static_cast<std::uint32_t>(decoded.bounds.payload.size() / 64);
    const auto code = static_cast<ActionCode>(decoded.bounds.code);
    if (code == ActionCode::Push) {
        decoded.pushed = decodePush(vm, decoded.bounds.payload, offset + 3);
        const std::size_t next = decoded.bounds.next;
        // Only the code byte of the next record is looked at, and only if the block has one; that
        // record is decoded when a run reaches it.
        if (!decoded.pushed.empty() && next < bytes.size()
            && bytes[next] == static_cast<std::uint8_t>(ActionCode::GetVariable)) {
            const PushedItem& last = decoded.pushed.back();
            decoded.readsVariable = last.kind == PushedItem::Kind::Constant
                                    || (last.kind == PushedItem::Kind::Literal && last.value.isString());
            // A constant's name depends on the pool in force at run time, so variable stays unset
            // for it.
            if (decoded.readsVariable && last.kind == PushedItem::Kind::Literal)
                decoded.variable = Name::of(last.value);
        }
    }
    // The body's size ends the payload; the handler checks it against the
    // block when the record runs.
    if (code == ActionCode::DefineFunction && decoded.bounds.payload.size() >= 2) {
        const std::span<const std::uint8_t> payload = decoded.bounds.payload;
        const std::size_t bodySize = payload[payload.size() - 2] | (payload[payload.size() - 1] << 8);
        decoded.bodyMayNameArguments = codeMayNameArguments(bytes, decoded.bounds.next, bodySize);
    }
    if ((code == ActionCode::Jump || code == ActionCode::If) && decoded.bounds.payload.size() >= 2)
        decoded.branchOffset =
            static_cast<std::int16_t>(decoded.bounds.payload[0] | (decoded.bounds.payload[1] << 8));
    return decoded;
}

const DecodedRecord& DecodedActions::keep(DecodedRecord decoded, std::size_t offset)
{
    // True at counts 0, 64, 128 and so on, when the chunks so far are full. Record number 70 goes
    // to chunk 1, slot 6.
    if (m_count % ChunkSize == 0)
        m_chunks.push_back(std::make_unique<DecodedRecord[]>(ChunkSize));
    DecodedRecord& kept = m_chunks[m_count >> ChunkShift][m_count & (ChunkSize - 1)];
    ++m_count;
    kept = std::move(decoded);
    // The table must already have the block's size, which claim gives it. The pointer stays good
    // because growing m_chunks moves the chunk pointers, not the records.
    m_recordAt[offset] = &kept;
    return kept;
}

} // namespace vdn::avm1
