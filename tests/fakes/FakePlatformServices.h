#pragma once

#include "platform/PlatformServices.h"
#include "tests/fakes/FakeInstanceService.h"
#include "tests/fakes/FakeKeyStateService.h"
#include "tests/fakes/FakeProgramLauncher.h"
#include "tests/fakes/FakeScreenSaverService.h"
#include "tests/fakes/FakeVersionService.h"
#include "tests/fakes/FakeWindowService.h"

namespace vdn::fakes {

// All the fakes, for a window under test: `fakes.services()` goes where
// the program's main hands in the Linux services.
struct FakePlatformServices {
    [[nodiscard]] platform::PlatformServices services()
    {
        return {instance, windows, screenSaver, version, launcher};
    }

    FakeInstanceService instance;
    FakeWindowService windows;
    FakeScreenSaverService screenSaver;
    FakeVersionService version;
    FakeProgramLauncher launcher;
    // For the full-screen player, which takes only this and the screen saver.
    FakeKeyStateService keyState;
};

} // namespace vdn::fakes
