#include "engine/avm1/UrlEncoding.h"

#include <algorithm>
#include <cstdio>

namespace vdn::avm1 {

namespace {

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

std::string urlEscape(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
            out += static_cast<char>(c);
        } else {
            char buffer[4];
            std::snprintf(buffer, sizeof buffer, "%%%02X", c);
            out += buffer;
        }
    }
    return out;
}

// "+" is a space, and a "%" without a pair of hex digits goes with what
// follows it: the first character if it is no digit, else the two (a "+"
// between them passed over as well), as Flash Player reads it.
std::string urlUnescape(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            out += ' ';
            continue;
        }
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        const int high = i + 1 < text.size() ? hexDigit(text[i + 1]) : -1;
        if (high < 0) {
            ++i;
            continue;
        }
        std::size_t second = i + 2;
        if (second < text.size() && text[second] == '+')
            ++second;
        const int low = second < text.size() ? hexDigit(text[second]) : -1;
        if (low >= 0 && second == i + 2)
            out += static_cast<char>(high * 16 + low);
        i = second;
    }
    return out;
}

std::vector<std::pair<std::string, std::string>> decodeVariables(std::string_view text)
{
    std::vector<std::pair<std::string, std::string>> pairs;
    while (!text.empty()) {
        const std::size_t end = std::min(text.find('&'), text.size());
        const std::string_view pair = text.substr(0, end);
        text.remove_prefix(end == text.size() ? end : end + 1);
        if (pair.empty())
            continue;
        const std::size_t equals = pair.find('=');
        if (equals == std::string_view::npos)
            pairs.emplace_back(urlUnescape(pair), std::string());
        else
            pairs.emplace_back(urlUnescape(pair.substr(0, equals)), urlUnescape(pair.substr(equals + 1)));
    }
    return pairs;
}

} // namespace vdn::avm1
