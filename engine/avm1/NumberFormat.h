#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vdn::avm1 {

// How Flash Player prints a number: at most 15 significant digits, rounded
// to the nearest (cut where rounding up would pass the largest number),
// trailing zeros dropped, exponent form ("1.5e+20", "1e-7") below 1e-5 and from 1e15
// on, "NaN", "Infinity", "-Infinity", and "0" for both zeros.
std::string numberToString(double value);

// Number.prototype.toString with a radix from 2 to 36: integers only, as
// Flash Player does (the fraction is cut off).
std::string numberToStringRadix(double value, int radix);

// A string read as a number by the implicit conversion (not parseInt or
// parseFloat): leading white space is skipped; from SWF 6 on "0x1F" is
// hexadecimal (as a signed 32-bit value) and a leading 0 with only octal
// digits after it is octal; otherwise the whole rest must be a decimal
// number. Anything else, and the empty string, is NaN.
double stringToNumber(std::string_view text, int swfVersion = 8);

// ECMA ToInt32 / ToUint32: NaN and infinities give 0, the rest wraps modulo 2^32.
std::int32_t toInt32(double value);
std::uint32_t toUint32(double value);
// Where Flash Player keeps a number as a 32-bit integer (volumes, pans,
// positions in twips, _soundbuftime) it converts as the processor does:
// truncated, and NaN, infinities and anything out of range the lowest.
std::int32_t processorInt32(double value);

// parseInt and parseFloat of the global object.
double parseIntString(std::string_view text, int radix);
double parseFloatString(std::string_view text);

} // namespace vdn::avm1
