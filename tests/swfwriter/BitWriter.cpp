#include "tests/swfwriter/BitWriter.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace vdn::swfwriter {

void BitWriter::align()
{
    m_bitsUsed = 0;
}

void BitWriter::u8(std::uint8_t value)
{
    align();
    m_data.push_back(value);
}

void BitWriter::u16(std::uint16_t value)
{
    u8(value & 0xFF);
    u8(value >> 8);
}

void BitWriter::u32(std::uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        u8((value >> shift) & 0xFF);
}

void BitWriter::fixed8(double value)
{
    s16(static_cast<std::int16_t>(std::lround(value * 256)));
}

void BitWriter::fixed16(double value)
{
    s32(toFixed16(value));
}

void BitWriter::float32(float value)
{
    u32(std::bit_cast<std::uint32_t>(value));
}

void BitWriter::encodedU32(std::uint32_t value)
{
    do {
        const std::uint8_t low = value & 0x7F;
        value >>= 7;
        u8(value != 0 ? (low | 0x80) : low);
    } while (value != 0);
}

void BitWriter::bytes(std::span<const std::uint8_t> data)
{
    align();
    m_data.insert(m_data.end(), data.begin(), data.end());
}

void BitWriter::string(std::string_view text)
{
    bytes({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
    u8(0);
}

void BitWriter::ub(unsigned bitCount, std::uint32_t value)
{
    for (unsigned i = bitCount; i-- > 0;) {
        if (m_bitsUsed == 0)
            m_data.push_back(0);
        if ((value >> i) & 1u)
            m_data.back() |= static_cast<std::uint8_t>(0x80u >> m_bitsUsed);
        m_bitsUsed = (m_bitsUsed + 1) % 8;
    }
}

void BitWriter::sb(unsigned bitCount, std::int32_t value)
{
    ub(bitCount, static_cast<std::uint32_t>(value));
}

void BitWriter::fb(unsigned bitCount, double value)
{
    sb(bitCount, toFixed16(value));
}

const std::vector<std::uint8_t>& BitWriter::data()
{
    align();
    return m_data;
}

std::vector<std::uint8_t> BitWriter::take()
{
    align();
    return std::move(m_data);
}

unsigned unsignedBitsFor(std::initializer_list<std::uint32_t> values)
{
    unsigned bits = 0;
    for (const std::uint32_t value : values)
        bits = std::max<unsigned>(bits, std::bit_width(value));
    return bits;
}

unsigned signedBitsFor(std::initializer_list<std::int32_t> values)
{
    unsigned bits = 0;
    for (const std::int32_t value : values) {
        const std::uint32_t magnitude = value < 0 ? ~static_cast<std::uint32_t>(value) : std::uint32_t(value);
        bits = std::max<unsigned>(bits, std::bit_width(magnitude) + 1);
    }
    return bits;
}

std::int32_t toFixed16(double value)
{
    return static_cast<std::int32_t>(std::lround(value * 65536));
}

unsigned fixedBitsFor(std::initializer_list<double> values)
{
    unsigned bits = 0;
    for (const double value : values)
        bits = std::max(bits, signedBitsFor({toFixed16(value)}));
    return bits;
}

} // namespace vdn::swfwriter
