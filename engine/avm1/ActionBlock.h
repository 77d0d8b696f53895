#pragma once

#include "engine/avm1/DecodedActions.h"
#include "engine/avm1/Value.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vdn::avm1 {

// The bytes of one DoAction, DoInitAction or clip-event handler, shared by
// every function defined inside them. The version is that of the movie the
// bytes came from: it picks the conversion and lookup rules.
struct ActionBlock {
    std::vector<std::uint8_t> bytes;
    int swfVersion = 8;
    // What the interpreter read of the bytes so far. A cache of what the
    // bytes say, so it may fill while the block is shared as const.
    mutable DecodedActions decoded;
};

using ActionBlockPtr = std::shared_ptr<const ActionBlock>;
// The strings of a ConstantPool record, made once as values so that each
// push of one shares the text.
using ConstantPool = std::shared_ptr<const std::vector<Value>>;

} // namespace vdn::avm1
