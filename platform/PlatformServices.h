#pragma once

#include "platform/InstanceService.h"
#include "platform/ProgramLauncher.h"
#include "platform/ScreenSaverService.h"
#include "platform/VersionService.h"
#include "platform/WindowService.h"

namespace vdn::platform {

// The services a windowed player's window uses, handed in by its program's main (the
// Linux implementations) or by a test (fakes).
struct PlatformServices {
    InstanceService& instance;
    WindowService& windows;
    ScreenSaverService& screenSaver;
    VersionService& version;
    ProgramLauncher& launcher;
};

} // namespace vdn::platform
