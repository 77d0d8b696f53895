#include "engine/avm1/NumberFormat.h"
#include "engine/avm1/VersionRules.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace vdn::avm1 {

namespace {

bool isFlashSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

std::string_view skipSpace(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && isFlashSpace(text[i]))
        ++i;
    return text.substr(i);
}

int digitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z')
        return c - 'A' + 10;
    return 99;
}

// The longest prefix of `text` that is a decimal number ("-1.5e3"); 0 when none.
std::size_t decimalPrefixLength(std::string_view text)
{
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    std::size_t digits = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        ++i;
        ++digits;
    }
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
            ++i;
            ++digits;
        }
    }
    if (digits == 0)
        return 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-'))
            ++j;
        std::size_t expDigits = 0;
        while (j < text.size() && text[j] >= '0' && text[j] <= '9') {
            ++j;
            ++expDigits;
        }
        if (expDigits > 0)
            i = j;
    }
    return i;
}

double parseDecimal(std::string_view text)
{
    std::string copy(text);
    return std::strtod(copy.c_str(), nullptr);
}

} // namespace

std::string numberToString(double value)
{
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value > 0 ? "Infinity" : "-Infinity";
    if (value == 0)
        return "0";
    if (std::fabs(value) < 1e15 && value == std::trunc(value)) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%.0f", value);
        return buffer;
    }
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.14e", value);
    // Rounding to 15 digits never carries a number past the largest one:
    // there the digits are cut instead (Number.MAX_VALUE prints
    // 1.79769313486231e+308, the 15-digit rounding reads back as Infinity).
    if (std::fabs(value) > 1.79e308 && std::isinf(std::strtod(buffer, nullptr))) {
        char exact[48];
        std::snprintf(exact, sizeof exact, "%.20e", value);
        const std::string_view whole(exact);
        const std::string cut(whole.substr(0, whole.find('.') + 15));
        std::snprintf(buffer, sizeof buffer, "%se%s", cut.c_str(), exact + whole.find('e') + 1);
    }
    std::string_view formatted(buffer);
    const bool negative = formatted.front() == '-';
    if (negative)
        formatted.remove_prefix(1);
    const std::size_t ePos = formatted.find('e');
    std::string digits;
    for (char c : formatted.substr(0, ePos))
        if (c != '.')
            digits += c;
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
    const int exponent = std::atoi(std::string(formatted.substr(ePos + 1)).c_str());

    std::string out = negative ? "-" : "";
    if (exponent < -5 || exponent >= 15) {
        out += digits[0];
        if (digits.size() > 1) {
            out += '.';
            out.append(digits, 1);
        }
        out += exponent < 0 ? "e-" : "e+";
        out += std::to_string(std::abs(exponent));
    } else if (exponent < 0) {
        out += "0.";
        out.append(static_cast<std::size_t>(-exponent - 1), '0');
        out += digits;
    } else {
        const auto integerDigits = static_cast<std::size_t>(exponent) + 1;
        if (digits.size() <= integerDigits) {
            out += digits;
            out.append(integerDigits - digits.size(), '0');
        } else {
            out.append(digits, 0, integerDigits);
            out += '.';
            out.append(digits, integerDigits);
        }
    }
    return out;
}

std::string numberToStringRadix(double value, int radix)
{
    if (radix == 10 || radix < 2 || radix > 36)
        return numberToString(value);
    // NaN becomes the most negative integer, as the player's conversion
    // makes it; that one has no positive counterpart, so its digits come
    // out as remainders below zero, which the player writes as the
    // characters before '0'.
    const std::int32_t integer = std::isnan(value) ? std::numeric_limits<std::int32_t>::min() : toInt32(value);
    const bool negative = integer < 0;
    std::int64_t magnitude = negative ? -static_cast<std::int64_t>(integer) : integer;
    const bool wraps = magnitude > std::numeric_limits<std::int32_t>::max();
    std::int32_t rest = wraps ? integer : static_cast<std::int32_t>(magnitude);
    std::string out;
    do {
        const std::int32_t digit = rest % radix;
        out.insert(out.begin(), digit >= 0 ? "0123456789abcdefghijklmnopqrstuvwxyz"[digit] : static_cast<char>('0' + digit));
        rest /= radix;
    } while (rest != 0);
    if (negative)
        out.insert(out.begin(), '-');
    return out;
}

double stringToNumber(std::string_view text, int swfVersion)
{
    text = skipSpace(text);
    if (text.empty())
        return std::numeric_limits<double>::quiet_NaN();
    if (!versionRules::radixStringsAreNumbers(swfVersion)) {
        const std::size_t length = decimalPrefixLength(text);
        return length != 0 && length == text.size() ? parseDecimal(text)
                                                    : std::numeric_limits<double>::quiet_NaN();
    }
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        std::uint32_t result = 0;
        for (char c : text.substr(2)) {
            const int digit = digitValue(c);
            if (digit >= 16)
                return std::numeric_limits<double>::quiet_NaN();
            result = result * 16 + static_cast<std::uint32_t>(digit);
        }
        return static_cast<std::int32_t>(result);
    }
    std::string_view unsignedPart = text;
    const bool negative = !text.empty() && text[0] == '-';
    if (text[0] == '-' || text[0] == '+')
        unsignedPart.remove_prefix(1);
    if (unsignedPart.size() > 1 && unsignedPart[0] == '0') {
        bool octal = true;
        double result = 0;
        for (char c : unsignedPart) {
            if (c < '0' || c > '7') {
                octal = false;
                break;
            }
            result = result * 8 + (c - '0');
        }
        if (octal)
            return negative ? -result : result;
    }
    const std::size_t length = decimalPrefixLength(text);
    if (length == 0 || length != text.size())
        return std::numeric_limits<double>::quiet_NaN();
    return parseDecimal(text);
}

std::int32_t toInt32(double value)
{
    return static_cast<std::int32_t>(toUint32(value));
}

std::int32_t processorInt32(double value)
{
    if (!(value >= -2147483648.0 && value < 2147483648.0))
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

std::uint32_t toUint32(double value)
{
    if (!std::isfinite(value))
        return 0;
    double wrapped = std::fmod(std::trunc(value), 4294967296.0);
    if (wrapped < 0)
        wrapped += 4294967296.0;
    return static_cast<std::uint32_t>(wrapped);
}

double parseIntString(std::string_view text, int radix)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    auto isX = [&](std::size_t at) { return text.size() > at && (text[at] == 'x' || text[at] == 'X'); };
    auto isSign = [](char c) { return c == '-' || c == '+'; };
    // The player looks for the "0x" prefix at the very start only, before any
    // space or sign, and strips it whatever the radix. Behind a sign it still
    // takes two characters away: "-0x10" loses "-0" and its sign with them.
    bool hex = !text.empty() && text[0] == '0' && isX(1);
    if (!hex && text.size() > 2 && isSign(text[0]) && text[1] == '0' && isX(2))
        hex = true;
    if (hex) {
        text.remove_prefix(2);
        if (radix == 0)
            radix = 16;
    } else if (radix == 0) {
        radix = 10;
        // A leading zero (at the start, a sign allowed) reads as octal, but
        // only when the whole rest is octal.
        const std::string_view digits = !text.empty() && isSign(text[0]) ? text.substr(1) : text;
        if (digits.size() > 1 && digits[0] == '0') {
            bool allOctal = true;
            for (char c : digits)
                allOctal = allOctal && c >= '0' && c <= '7';
            if (allOctal)
                radix = 8;
        }
    }
    if (radix < 2 || radix > 36)
        return nan;
    text = skipSpace(text);
    bool negative = false;
    if (!text.empty() && isSign(text[0])) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    double result = 0;
    std::size_t used = 0;
    for (char c : text) {
        const int digit = digitValue(c);
        if (digit >= radix)
            break;
        result = result * radix + digit;
        ++used;
    }
    if (used == 0)
        return nan;
    return negative ? -result : result;
}

double parseFloatString(std::string_view text)
{
    // The player's own scan, kept for its results: digits add up one by one
    // (so ".1499999" is a little off the nearest double), a second point is
    // skipped and then no exponent follows, and the exponent wraps at 32 bits.
    text = skipSpace(text);
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    double result = 0;
    double divisor = 0; // 0 before the point, then the place of the last digit
    int points = 0;
    bool anyDigit = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            anyDigit = true;
            if (divisor == 0) {
                result = result * 10 + (c - '0');
            } else {
                divisor *= 10;
                result += (c - '0') / divisor;
            }
        } else if (c == '.') {
            if (++points == 1)
                divisor = 1;
        } else {
            break;
        }
    }
    if (!anyDigit)
        return std::numeric_limits<double>::quiet_NaN();
    if (points <= 1 && i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t j = i + 1;
        bool negativeExponent = false;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) {
            negativeExponent = text[j] == '-';
            ++j;
        }
        std::uint32_t exponent = 0;
        for (; j < text.size() && text[j] >= '0' && text[j] <= '9'; ++j)
            exponent = exponent * 10 + static_cast<std::uint32_t>(text[j] - '0');
        const auto signedExponent = static_cast<std::int32_t>(negativeExponent ? 0u - exponent : exponent);
        if (signedExponent != 0)
            result *= std::pow(10.0, signedExponent);
    }
    return negative ? -result : result;
}

} // namespace vdn::avm1
