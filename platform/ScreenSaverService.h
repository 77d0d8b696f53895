#pragma once

namespace vdn::platform {

// Keeps the screen saver from starting while a movie plays. Switching it off
// inhibits it for this program only; switching it on releases that, so the
// user's own screen-saver setting is never changed. Failures are silent.
class ScreenSaverService {
public:
    virtual ~ScreenSaverService() = default;
    virtual void setScreenSaverActive(bool active) = 0;
};

} // namespace vdn::platform
