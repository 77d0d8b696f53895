#include "engine/swf/LegacyText.h"

#include "engine/swf/Text.h"

#include <variant>

namespace vdn::swf {

bool isValidUtf8(std::string_view bytes)
{
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        std::size_t length = 0;
        std::uint32_t codePoint = 0;
        if (lead < 0x80) {
            ++i;
            continue;
        }
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            codePoint = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            codePoint = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            codePoint = lead & 0x07;
        } else {
            return false;
        }
        if (bytes.size() - i < length)
            return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(bytes[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            codePoint = (codePoint << 6) | (next & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
        const bool overlong = (length == 3 && codePoint < 0x800) || (length == 4 && codePoint < 0x10000);
        if (overlong || (codePoint >= 0xD800 && codePoint <= 0xDFFF) || codePoint > 0x10FFFF)
            return false;
        i += length;
    }
    return true;
}

std::string textOfFile(std::string_view bytes, const LegacyTextDecoder& decoder)
{
    if (isValidUtf8(bytes))
        return std::string(bytes);
    return textInCodePage(bytes, decoder);
}

std::string textInCodePage(std::string_view bytes, const LegacyTextDecoder& decoder)
{
    if (decoder)
        return decoder(bytes);
    std::string latin1;
    latin1.reserve(bytes.size() * 2);
    for (const char byte : bytes) {
        const auto value = static_cast<unsigned char>(byte);
        if (value < 0x80) {
            latin1 += byte;
        } else {
            latin1 += static_cast<char>(0xC0 | (value >> 6));
            latin1 += static_cast<char>(0x80 | (value & 0x3F));
        }
    }
    return latin1;
}

} // namespace vdn::swf
