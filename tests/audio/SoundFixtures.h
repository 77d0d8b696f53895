#pragma once

#include "engine/swf/Sound.h"
#include "tests/avm1/ActionAssembler.h"

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>

namespace vdn::audio::test {

// A mono 16-bit uncompressed sound holding one level throughout, so the
// level a mixer puts out tells which sound plays and how loud.
swf::Sound steadySound(std::uint8_t rateCode, std::uint32_t frames, std::int16_t level = 1000, std::uint16_t id = 0);

// object.method(args...), its result dropped.
avm1::test::ActionAssembler& callMethod(avm1::test::ActionAssembler& script, const std::string& object,
                                        const std::string& method,
                                        std::initializer_list<avm1::test::ActionAssembler::Item> args = {});
// name = new Sound(target): target a variable, or none for the movie's.
avm1::test::ActionAssembler& newSound(avm1::test::ActionAssembler& script, const std::string& name,
                                      const std::optional<std::string>& target);

} // namespace vdn::audio::test
