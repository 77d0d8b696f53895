#pragma once

#include <QString>

namespace vdn::platform {

// Finds other programs' top-level windows by their caption.
class WindowService {
public:
    virtual ~WindowService() = default;
    // Asks the first top-level window whose caption is exactly `caption` to
    // close, as its close box would, and waits (bounded) until it has gone,
    // so that its program has finished its exit procedure. Nothing happens
    // when no window bears that caption.
    virtual void closeWindowWithCaption(const QString& caption) = 0;
};

} // namespace vdn::platform
