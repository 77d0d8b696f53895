#pragma once

// The rules that differ by the SWF version of the running code, one
// function each, so that each is decided in one place. VersionRules.md
// beside this file has them as a table, with the rules that hold for every
// version next to them.
namespace vdn::avm1::versionRules {

// SWF 4 records: no Boolean type (truth is 1 and 0), a division by zero
// gives "#ERROR#", and a string's number is the one at its front (0 when
// none). Function bodies are never SWF 4 code.
constexpr bool swf4Arithmetic(int version) { return version < 5; }
// undefined and null read as NaN, and undefined as the text "undefined";
// before, as 0 and "".
constexpr bool undefinedIsNaN(int version) { return version >= 7; }
// A string is true when it is not empty; before, when it reads as a
// number other than 0.
constexpr bool stringTruthIsLength(int version) { return version >= 7; }
// Names of variables, members and labels match in letter case.
constexpr bool namesMatchCase(int version) { return version >= 7; }
// A Date without a hint converts through toString (in +, ==); before,
// through valueOf like any object.
constexpr bool datesPreferStrings(int version) { return version >= 6; }
// == compares two different objects by their primitive values.
constexpr bool objectsEqualByValue(int version) { return version <= 5; }
// Strings in hexadecimal ("0x1F") and octal ("017") read as those
// numbers; before, only a whole decimal number reads as one.
constexpr bool radixStringsAreNumbers(int version) { return version >= 6; }
// new puts the constructor on the instance as `constructor` as well as
// `__constructor__`.
constexpr bool instancesOwnConstructor(int version) { return version < 7; }
// Functions keep the scope chain they were made in; an SWF 5 function
// sees its locals, the timeline it runs on and _global.
constexpr bool functionsCloseOverScope(int version) { return version >= 6; }
// _global, `this` on a timeline as a name and `super` are there to read.
constexpr bool hasGlobalAndSuper(int version) { return version >= 6; }
// String.split without a separator cuts at commas and an empty separator
// keeps the text whole; from SWF 6 on, no separator keeps the text whole
// and an empty one cuts it into characters. charCodeAt past the end gives
// 0 here, NaN from SWF 6 on.
constexpr bool swf5StringRules(int version) { return version <= 5; }
// >>> gives an unsigned number; before, the result reads as signed.
constexpr bool unsignedShiftIsUnsigned(int version) { return version >= 9; }
// Which set of built-ins (_global, the classes and their prototypes) the
// code sees: one for SWF 6 and older movies, which match names in any
// case, another for SWF 7 and later. Objects of one set are no instances
// of the other's classes, and neither sees what the other puts on _global.
constexpr int builtinSet(int version) { return namesMatchCase(version) ? 1 : 0; }
// Action strings are UTF-8; before, text in the author's code page.
constexpr bool actionsAreUtf8(int version) { return version >= 6; }

} // namespace vdn::avm1::versionRules
