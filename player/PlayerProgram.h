#pragma once

#include "player/PlayerBuild.h"

namespace vdn {

// The whole windowed player program in the build given: both builds' main()
// are this one call.
int runWindowedPlayer(int argc, char* argv[], const PlayerBuild& build);

} // namespace vdn
