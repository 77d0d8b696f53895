#pragma once

#include "platform/ProgramLauncher.h"

namespace vdn::platform {

// Starts the program detached, so it outlives the player and the player
// never waits for it. Needs the application object.
class LinuxProgramLauncher final : public ProgramLauncher {
public:
    bool startProgram(const QString& programFileName) override;
};

} // namespace vdn::platform
