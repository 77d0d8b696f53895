// The string records of SWF 4: concatenation, comparison, length, extract,
// and the character code conversions (the MB forms count characters of the
// multibyte encoding, as the plain ones do here: strings are UTF-8 inside).
#include "engine/avm1/Activation.h"
#include "engine/avm1/Interpreter.h"
#include "engine/avm1/SizeLimits.h"
#include "engine/avm1/Utf8.h"
#include "engine/avm1/Vm.h"

#include <cmath>

namespace vdn::avm1 {

namespace {

Flow actionStringAdd(Activation& activation, ActionRecord&)
{
    Vm& vm = activation.vm();
    // The right operand converts first, as in the comparisons below.
    std::string right = vm.toString(activation.pop());
    std::string left = vm.toString(activation.pop());
    activation.push(Value(joinedStrings(std::move(left), std::move(right))));
    return Flow::Continue;
}

template <typename Compare>
Flow stringCompare(Activation& activation, Compare compare)
{
    Vm& vm = activation.vm();
    // The right operand's toString runs before the left one's.
    const std::string right = vm.toString(activation.pop());
    const std::string left = vm.toString(activation.pop());
    activation.push(activation.truth(compare(left, right)));
    return Flow::Continue;
}

Flow actionStringEquals(Activation& a, ActionRecord&)
{
    return stringCompare(a, [](const std::string& l, const std::string& r) { return l == r; });
}

Flow actionStringLess(Activation& a, ActionRecord&)
{
    return stringCompare(a, [](const std::string& l, const std::string& r) { return l < r; });
}

Flow actionStringGreater(Activation& a, ActionRecord&)
{
    return stringCompare(a, [](const std::string& l, const std::string& r) { return l > r; });
}

Flow actionStringLength(Activation& activation, ActionRecord&)
{
    const std::string text = activation.vm().toString(activation.pop());
    activation.push(Value(static_cast<double>(characterCount(text))));
    return Flow::Continue;
}

// StringExtract counts from 1; a start before the first character starts at
// it, and a negative count takes the rest. Both wrap at 32 bits.
Flow actionStringExtract(Activation& activation, ActionRecord&)
{
    Vm& vm = activation.vm();
    const double count = vm.toInt32(activation.pop());
    const double start = vm.toInt32(activation.pop());
    const std::vector<std::uint32_t> characters = decodeUtf8(vm.toString(activation.pop()));
    const double size = static_cast<double>(characters.size());
    const double first = std::clamp(start - 1, 0.0, size);
    const double last = count < 0 ? size : std::min(size, first + count);
    activation.push(Value(encodeUtf8(characters, static_cast<std::size_t>(first), static_cast<std::size_t>(last))));
    return Flow::Continue;
}

Flow actionCharToAscii(Activation& activation, ActionRecord&)
{
    const std::vector<std::uint32_t> characters = decodeUtf8(activation.vm().toString(activation.pop()));
    // The player's code of a character beyond the 16-bit range is U+FFFD.
    double code = characters.empty() ? 0.0 : static_cast<double>(characters.front());
    if (code >= 0xD800 && code <= 0xDFFF)
        code = 0xFFFD;
    activation.push(Value(code));
    return Flow::Continue;
}

Flow actionAsciiToChar(Activation& activation, ActionRecord&)
{
    const auto code = static_cast<std::uint32_t>(activation.vm().toInt32(activation.pop())) & 0xFFFF;
    // A lone surrogate is written as U+FFFD.
    activation.push(Value(code == 0 ? std::string() : encodeUtf8({code}, 0, 1)));
    return Flow::Continue;
}

} // namespace

void registerStringActions(HandlerTable& table)
{
    setHandler(table, ActionCode::StringAdd, &actionStringAdd);
    setHandler(table, ActionCode::StringEquals, &actionStringEquals);
    setHandler(table, ActionCode::StringLess, &actionStringLess);
    setHandler(table, ActionCode::StringGreater, &actionStringGreater);
    setHandler(table, ActionCode::StringLength, &actionStringLength);
    setHandler(table, ActionCode::MBStringLength, &actionStringLength);
    setHandler(table, ActionCode::StringExtract, &actionStringExtract);
    setHandler(table, ActionCode::MBStringExtract, &actionStringExtract);
    setHandler(table, ActionCode::CharToAscii, &actionCharToAscii);
    setHandler(table, ActionCode::MBCharToAscii, &actionCharToAscii);
    setHandler(table, ActionCode::AsciiToChar, &actionAsciiToChar);
    setHandler(table, ActionCode::MBAsciiToChar, &actionAsciiToChar);
}

} // namespace vdn::avm1
