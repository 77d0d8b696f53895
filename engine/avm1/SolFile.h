#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace vdn::avm1 {

class Object;
class Vm;

// The .sol file of a local shared object, as Flash Player writes it: a
// header ("TCSO"), the object's name, then each property of its data as a
// name and an AMF0 value.

// The file for these data; the properties that are not stored (functions,
// clips) are left out.
[[nodiscard]] std::vector<std::uint8_t> writeSolFile(Vm& vm, std::string_view name, Object* data);

// Puts the properties the file holds onto `data`. Throws Amf0Error when the
// file is not a shared object's, or not one of AMF0; what was read before
// the fault stays.
void readSolFile(Vm& vm, std::span<const std::uint8_t> bytes, Object* data);

} // namespace vdn::avm1
