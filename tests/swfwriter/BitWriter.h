#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace vdn::swfwriter {

// Builds the bytes of a record: little-endian bytes, and bit fields most
// significant bit first. A byte write first pads a partly written byte with
// zero bits, as the format's records do after bit fields.
class BitWriter {
public:
    void u8(std::uint8_t value);
    void u16(std::uint16_t value);
    void u32(std::uint32_t value);
    void s16(std::int16_t value) { u16(static_cast<std::uint16_t>(value)); }
    void s32(std::int32_t value) { u32(static_cast<std::uint32_t>(value)); }
    void fixed8(double value);
    void fixed16(double value);
    void float32(float value);
    void encodedU32(std::uint32_t value);
    void bytes(std::span<const std::uint8_t> data);
    // With its terminating zero.
    void string(std::string_view text);

    void ub(unsigned bitCount, std::uint32_t value);
    void sb(unsigned bitCount, std::int32_t value);
    void fb(unsigned bitCount, double value);
    void flag(bool value) { ub(1, value ? 1 : 0); }
    void align();

    // The bytes so far (padding a partial byte).
    [[nodiscard]] const std::vector<std::uint8_t>& data();
    [[nodiscard]] std::vector<std::uint8_t> take();

private:
    std::vector<std::uint8_t> m_data;
    unsigned m_bitsUsed = 0; // in the last byte of m_data, 0 when aligned
};

// The fewest bits a signed (SB) or unsigned (UB) field needs for all values.
[[nodiscard]] unsigned signedBitsFor(std::initializer_list<std::int32_t> values);
[[nodiscard]] unsigned unsignedBitsFor(std::initializer_list<std::uint32_t> values);
// Bits of an FB field (16.16 fixed point) for all values.
[[nodiscard]] unsigned fixedBitsFor(std::initializer_list<double> values);
[[nodiscard]] std::int32_t toFixed16(double value);

} // namespace vdn::swfwriter
