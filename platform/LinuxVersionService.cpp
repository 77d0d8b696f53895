#include "platform/LinuxVersionService.h"

namespace vdn::platform {

SystemVersion LinuxVersionService::systemVersion() const
{
    // The frame metrics of an X11 window manager match the modern frame
    // allowance, which the player picks for 6.1.
    return {6, 1};
}

} // namespace vdn::platform
