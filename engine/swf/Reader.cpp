#include "engine/swf/Reader.h"

#include <bit>
#include <cstring>

namespace vdn::swf {

Reader::Reader(std::span<const std::uint8_t> data, std::size_t baseOffset, std::string_view context)
    : m_data(data)
    , m_baseOffset(baseOffset)
    , m_context(context)
{
}

void Reader::fail(ErrorKind kind, const std::string& detail) const
{
    throw FormatError(kind, offset(), std::string(m_context), detail);
}

void Reader::failAt(std::size_t at, ErrorKind kind, const std::string& detail) const
{
    throw FormatError(kind, at, std::string(m_context), detail);
}

void Reader::failShort(std::size_t count, std::string_view what) const
{
    fail(ErrorKind::Truncated,
         std::to_string(count) + " bytes of " + std::string(what) + " needed, " + std::to_string(remaining()) + " left");
}

void Reader::failOverBudget(std::size_t count, std::string_view what) const
{
    const std::size_t limit = m_budget->limit();
    const std::string size = limit >= (1u << 20) ? std::to_string(limit >> 20) + " MiB" : std::to_string(limit) + " bytes";
    throw MemoryLimitError(ErrorKind::Unsupported, offset(), std::string(m_context),
                           std::to_string(count) + " " + std::string(what) + " would take the movie past the " + size +
                               " it may use once read");
}

void Reader::requireCount(std::size_t count, std::size_t minimumBytesEach, std::string_view what) const
{
    // Divide rather than multiply: count * minimumBytesEach may overflow.
    if (minimumBytesEach != 0 && count > remaining() / minimumBytesEach)
        fail(ErrorKind::Truncated,
             std::to_string(count) + " " + std::string(what) + ", " + std::to_string(remaining()) + " bytes left");
}

std::uint8_t Reader::readU8()
{
    alignToByte();
    require(1, "UI8");
    return nextByte();
}

std::uint16_t Reader::readU16()
{
    alignToByte();
    require(2, "UI16");
    const std::uint16_t low = nextByte();
    return static_cast<std::uint16_t>(low | (nextByte() << 8));
}

std::uint32_t Reader::readU32()
{
    alignToByte();
    require(4, "UI32");
    std::uint32_t value = 0;
    for (int shift = 0; shift < 32; shift += 8)
        value |= static_cast<std::uint32_t>(nextByte()) << shift;
    return value;
}

std::int16_t Reader::readS16()
{
    return static_cast<std::int16_t>(readU16());
}

std::int32_t Reader::readS32()
{
    return static_cast<std::int32_t>(readU32());
}

double Reader::readFixed8()
{
    return readS16() / 256.0;
}

double Reader::readFixed16()
{
    return readS32() / 65536.0;
}

float Reader::readFloat()
{
    return std::bit_cast<float>(readU32());
}

std::uint32_t Reader::readEncodedU32()
{
    std::uint32_t value = 0;
    for (int shift = 0; shift < 35; shift += 7) {
        const std::uint8_t byte = readU8();
        value |= static_cast<std::uint32_t>(byte & 0x7F) << shift;
        if ((byte & 0x80) == 0)
            break;
    }
    return value;
}

std::span<const std::uint8_t> Reader::readBytes(std::size_t count)
{
    alignToByte();
    require(count, "data");
    const auto bytes = m_data.subspan(m_position, count);
    m_position += count;
    return bytes;
}

std::span<const std::uint8_t> Reader::readRest()
{
    return readBytes(remaining());
}

std::vector<std::uint8_t> Reader::copyRest(std::string_view what)
{
    const auto bytes = readRest();
    charge(bytes.size(), 1, what);
    return {bytes.begin(), bytes.end()};
}

std::string Reader::readString()
{
    alignToByte();
    const auto rest = m_data.subspan(m_position);
    if (rest.empty())
        return {};
    const void* terminator = std::memchr(rest.data(), 0, rest.size());
    const std::size_t length
        = terminator ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(terminator) - rest.data())
                     : rest.size();
    std::string text(reinterpret_cast<const char*>(rest.data()), length);
    m_position += terminator ? length + 1 : length;
    return text;
}

void Reader::skip(std::size_t count)
{
    readBytes(count);
}

Reader Reader::subReader(std::size_t length, std::string_view context)
{
    const std::size_t start = offset();
    Reader sub(readBytes(length), start, context);
    sub.m_budget = m_budget;
    return sub;
}

void Reader::failBitField(unsigned bitCount)
{
    if (bitCount > 32)
        fail(ErrorKind::Invalid, std::to_string(bitCount) + "-bit field");
    // Step past the whole bytes there are, so the message names the first
    // byte missing, as a byte read would.
    m_position = m_data.size();
    m_bitsLeft = 0;
    failShort(1, "bit field");
}

double Reader::readFB(unsigned bitCount)
{
    return readSB(bitCount) / 65536.0;
}

} // namespace vdn::swf
