#pragma once

#include "engine/avm1/Value.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vdn::avm1 {

// Whether the code of a DefineFunction body, [begin, begin + size) of its
// block, may name the variable `arguments`: a DefineFunction call makes its
// arguments array only when it may (DefineFunction2 says so in its flags).
// The answer depends on the bytes alone, so it is read once, when the
// DefineFunction record is decoded (DecodedActions.h); the constant pool in
// force when the record runs is asked apart (poolMentionsArguments).
//
// Code reaches a variable only by naming it, with a string on the stack, and
// the array is found under no other name. The answer is "no" only when every
// name the code takes (GetVariable, SetVariable, DefineLocal, DefineLocal2,
// Delete2, CallFunction, NewObject, Enumerate, and the target paths of the
// timeline actions, whose first name may be a variable's) provably comes
// from a literal or constant without "arguments" in it, in any letter
// case, and no constant pool the code sets mentions it: values from outside
// the code (variables, members, registers, calls, strings joined or cut at
// run time) might spell it. The values on the stack are followed record by
// record; where control may join (a branch target, a function body's start
// or end) or a record leaves an unknown count of values, every value already
// there counts as unknown. Nested function bodies are read as part of the
// code: a closure that suppresses its own `arguments` sees this call's.
// Records outside this reading (try, waitForFrame, a record it does not
// know, a branch into the middle of a record, a malformed record) make the
// answer "yes".
[[nodiscard]] bool codeMayNameArguments(const std::vector<std::uint8_t>& block, std::size_t begin, std::size_t size);

// Whether a constant pool holds "arguments", in any letter case, within one
// of its strings: code that pushes its constants may then name the array.
[[nodiscard]] bool poolMentionsArguments(const std::vector<Value>* constantPool);

} // namespace vdn::avm1
