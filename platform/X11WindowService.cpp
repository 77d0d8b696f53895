/*
 * Closes another program's window, found by its caption, over a display connection that is opened
 * for each call and dropped again on return.
 */
#include "platform/X11WindowService.h"

#include "platform/X11Display.h"

namespace vdn::platform {

X11WindowService::X11WindowService(std::chrono::milliseconds closeWaitLimit)
    : m_closeWaitLimit(closeWaitLimit)
{
}

void X11WindowService::closeWindowWithCaption(const QString& caption)
{
    const auto display = X11Display::open();
    if (!display)
        return;
    if (const auto window = display->findWindowWithCaption(caption))
        display->closeAndWait(*window, m_closeWaitLimit);
}

} // namespace vdn::platform
