#pragma once

namespace vdn::platform {

struct SystemVersion {
    int major = 0;
    int minor = 0;
};

// The system version that picks the window-frame allowance. Systems other
// than Windows report 6.1, whose frame metrics they share.
class VersionService {
public:
    virtual ~VersionService() = default;
    [[nodiscard]] virtual SystemVersion systemVersion() const = 0;
};

} // namespace vdn::platform
