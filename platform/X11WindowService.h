#pragma once

#include "platform/WindowService.h"

#include <chrono>

namespace vdn::platform {

// The hand-over's window search and close on X11. The close waits until the
// other program's window has gone, at most `closeWaitLimit`: the other
// program may hang, and this one must go on starting.
class X11WindowService final : public WindowService {
public:
    explicit X11WindowService(std::chrono::milliseconds closeWaitLimit = std::chrono::seconds(5));

    // Does nothing without an X display.
    void closeWindowWithCaption(const QString& caption) override;

private:
    std::chrono::milliseconds m_closeWaitLimit;
};

} // namespace vdn::platform
