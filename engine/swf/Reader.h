#pragma once

#include "engine/swf/FormatError.h"
#include "engine/swf/MemoryBudget.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vdn::swf {

// The only code that touches the bytes of a movie. Every read checks the
// bytes left and raises FormatError (Truncated) at the first byte missing,
// so a record reader is a plain sequence of reads with no length arithmetic.
//
// Byte reads are little-endian, as the format is. Bit reads take the most
// significant bit first and continue across bytes; any byte read, and
// alignToByte(), drops the bits left in a partly read byte, which is the
// format's rule for a record that follows bit fields.
class Reader {
public:
    // baseOffset: where data starts in the uncompressed file, for messages.
    // context: the tag (or other record) the data belongs to, for messages.
    explicit Reader(std::span<const std::uint8_t> data, std::size_t baseOffset = 0,
                    std::string_view context = {});

    [[nodiscard]] std::size_t offset() const { return m_baseOffset + m_position; }
    [[nodiscard]] std::size_t remaining() const { return m_data.size() - m_position; }
    [[nodiscard]] bool atEnd() const { return m_position == m_data.size(); }
    // Bits a bit-field read can still take: the rest of a partly read byte
    // and the bytes after it.
    [[nodiscard]] std::size_t bitsLeft() const { return remaining() * 8 + m_bitsLeft; }
    [[nodiscard]] std::string_view context() const { return m_context; }

    std::uint8_t readU8();
    std::uint16_t readU16();
    std::uint32_t readU32();
    std::int16_t readS16();
    std::int32_t readS32();
    // 8.8 signed fixed point (FIXED8).
    double readFixed8();
    // 16.16 signed fixed point (FIXED).
    double readFixed16();
    float readFloat();
    // 1 to 5 bytes, 7 bits each, low bits first (EncodedU32, SWF 9).
    std::uint32_t readEncodedU32();
    std::span<const std::uint8_t> readBytes(std::size_t count);
    std::span<const std::uint8_t> readRest();
    // The rest as bytes of its own, charged to the budget as `what`.
    std::vector<std::uint8_t> copyRest(std::string_view what);
    // A null-terminated string. A string that runs to the end of the data
    // without its terminator is accepted: writers leave it out at the end of
    // a tag and players read it anyway.
    std::string readString();
    void skip(std::size_t count);

    // The next `length` bytes as a reader of their own, with `context` as
    // the name in its messages and this reader's memory budget; this reader
    // moves past them.
    Reader subReader(std::size_t length, std::string_view context);

    // Inline: shapes and matrices are mostly bit fields.
    std::uint32_t readUB(unsigned bitCount)
    {
        if (bitCount > 32 || bitCount > bitsLeft()) [[unlikely]]
            failBitField(bitCount);
        // Up to 7 bits left over and 4 new bytes: 39 bits at most.
        std::uint64_t value = m_bitBuffer & ((1u << m_bitsLeft) - 1);
        unsigned have = m_bitsLeft;
        while (have < bitCount) {
            m_bitBuffer = nextByte();
            value = (value << 8) | m_bitBuffer;
            have += 8;
        }
        m_bitsLeft = have - bitCount;
        return static_cast<std::uint32_t>((value >> m_bitsLeft) & ((std::uint64_t{1} << bitCount) - 1));
    }
    std::int32_t readSB(unsigned bitCount)
    {
        const std::uint32_t raw = readUB(bitCount);
        if (bitCount == 0)
            return 0;
        // Shift the field's sign bit to bit 31, then back with the sign.
        const unsigned unused = 32 - bitCount;
        return static_cast<std::int32_t>(raw << unused) >> unused;
    }
    // Signed 16.16 fixed point in bitCount bits (FB).
    double readFB(unsigned bitCount);
    bool readFlag() { return readUB(1) != 0; }
    void alignToByte() { m_bitsLeft = 0; }

    // Checks, before anything is allocated, that `count` items of at least
    // `minimumBytesEach` bytes can still be in the data; `what` names the
    // items in the message ("300 fill styles, 41 bytes left").
    void requireCount(std::size_t count, std::size_t minimumBytesEach, std::string_view what) const;

    // The memory budget the records read from here take from; none (no
    // accounting) unless set. Readers made by subReader() share it.
    void setBudget(MemoryBudget* budget) { m_budget = budget; }
    // Takes count * bytesEach from the budget, or fails (Unsupported)
    // naming `what`.
    void charge(std::size_t count, std::size_t bytesEach, std::string_view what) const
    {
        if (m_budget && !m_budget->take(count, bytesEach)) [[unlikely]]
            failOverBudget(count, what);
    }
    // requireCount, then charge for `count` elements of `vector`, then
    // reserve them: the steps before reading an array of records.
    template<typename Vector>
    void reserveRecords(Vector& vector, std::size_t count, std::size_t minimumBytesEach, std::string_view what) const
    {
        requireCount(count, minimumBytesEach, what);
        charge(count, sizeof(typename Vector::value_type), what);
        vector.reserve(count);
    }

    [[noreturn]] void fail(ErrorKind kind, const std::string& detail) const;
    // The same, naming an earlier offset (the start of the faulty field).
    [[noreturn]] void failAt(std::size_t offset, ErrorKind kind, const std::string& detail) const;

private:
    // Inline: every read passes through here.
    void require(std::size_t count, std::string_view what) const
    {
        if (count > remaining()) [[unlikely]]
            failShort(count, what);
    }
    [[noreturn]] void failShort(std::size_t count, std::string_view what) const;
    [[noreturn]] void failBitField(unsigned bitCount);
    [[noreturn]] void failOverBudget(std::size_t count, std::string_view what) const;
    std::uint8_t nextByte() { return m_data[m_position++]; }

    std::span<const std::uint8_t> m_data;
    std::size_t m_position = 0;
    std::size_t m_baseOffset = 0;
    std::string_view m_context;
    MemoryBudget* m_budget = nullptr;
    std::uint8_t m_bitBuffer = 0;
    unsigned m_bitsLeft = 0;
};

} // namespace vdn::swf
