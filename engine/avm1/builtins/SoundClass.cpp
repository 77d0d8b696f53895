// Sound: event and attached sounds, volume and pan.
#include "engine/avm1/Builtins.h"
#include "engine/avm1/Vm.h"

namespace vdn::avm1 {

void installSoundClass(Vm&)
{
}

} // namespace vdn::avm1
