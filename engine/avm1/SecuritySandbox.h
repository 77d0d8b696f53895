#pragma once

#include "engine/core/LoadSandbox.h"

namespace vdn::avm1 {

class Vm;

// System.security.sandboxType: the sandbox the movie's loads run under,
// read-only as in Flash Player.
void defineSandboxType(Vm& vm, core::SandboxType sandbox);

} // namespace vdn::avm1
