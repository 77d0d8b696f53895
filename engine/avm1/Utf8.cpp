#include "engine/avm1/Utf8.h"

#include <algorithm>

namespace vdn::avm1 {

namespace {

// The length of the valid sequence starting at `i`, or 0.
std::size_t sequenceLength(std::string_view text, std::size_t i, std::uint32_t& codePoint)
{
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length;
    if (lead < 0x80) {
        codePoint = lead;
        return 1;
    }
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        codePoint = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        codePoint = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        codePoint = lead & 0x07;
    } else {
        return 0;
    }
    if (text.size() - i < length)
        return 0;
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[i + k]);
        if ((next & 0xC0) != 0x80)
            return 0;
        codePoint = (codePoint << 6) | (next & 0x3F);
    }
    return length;
}

} // namespace

std::vector<std::uint32_t> decodeUtf8(std::string_view text)
{
    std::vector<std::uint32_t> out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        std::uint32_t codePoint = 0;
        const std::size_t length = sequenceLength(text, i, codePoint);
        if (length == 0) {
            out.push_back(static_cast<unsigned char>(text[i]));
            ++i;
        } else {
            if (codePoint >= 0x10000) {
                out.push_back(0xD800 + ((codePoint - 0x10000) >> 10));
                out.push_back(0xDC00 + ((codePoint - 0x10000) & 0x3FF));
            } else {
                out.push_back(codePoint);
            }
            i += length;
        }
    }
    return out;
}

void appendUtf8(std::string& out, std::uint32_t codePoint)
{
    if (codePoint < 0x80) {
        out += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        out += static_cast<char>(0xC0 | (codePoint >> 6));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        out += static_cast<char>(0xE0 | (codePoint >> 12));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | ((codePoint >> 18) & 0x07));
        out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
}

std::string encodeUtf8(const std::vector<std::uint32_t>& units, std::size_t begin, std::size_t end)
{
    std::string out;
    end = std::min(end, units.size());
    for (std::size_t i = begin; i < end; ++i) {
        const std::uint32_t unit = units[i];
        if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < end && units[i + 1] >= 0xDC00 && units[i + 1] < 0xE000) {
            appendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (units[i + 1] - 0xDC00));
            ++i;
        } else if (unit >= 0xD800 && unit < 0xE000) {
            appendUtf8(out, 0xFFFD);
        } else {
            appendUtf8(out, unit);
        }
    }
    return out;
}

std::size_t characterCount(std::string_view text)
{
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); ++count) {
        std::uint32_t codePoint = 0;
        const std::size_t length = sequenceLength(text, i, codePoint);
        i += length == 0 ? 1 : length;
        if (length != 0 && codePoint >= 0x10000)
            ++count;
    }
    return count;
}

std::string joinSurrogateHalves(std::string text)
{
    // ED A0..AF xx is a high half, ED B0..BF xx a low one.
    auto half = [&](std::size_t at, unsigned char low, unsigned char high) {
        if (at + 3 > text.size())
            return false;
        const auto b1 = static_cast<unsigned char>(text[at + 1]);
        const auto b2 = static_cast<unsigned char>(text[at + 2]);
        return static_cast<unsigned char>(text[at]) == 0xED && b1 >= low && b1 <= high && (b2 & 0xC0) == 0x80;
    };
    std::size_t at = text.find('\xED');
    if (at == std::string::npos)
        return text;
    std::string out(text, 0, at);
    while (at < text.size()) {
        if (half(at, 0xA0, 0xAF) && half(at + 3, 0xB0, 0xBF)) {
            const std::uint32_t high = 0xD800 + ((static_cast<unsigned char>(text[at + 1]) & 0x0F) << 6)
                                       + (static_cast<unsigned char>(text[at + 2]) & 0x3F);
            const std::uint32_t low = 0xDC00 + ((static_cast<unsigned char>(text[at + 4]) & 0x0F) << 6)
                                      + (static_cast<unsigned char>(text[at + 5]) & 0x3F);
            appendUtf8(out, 0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00));
            at += 6;
        } else {
            out += text[at++];
        }
    }
    return out;
}

} // namespace vdn::avm1
