#pragma once

namespace vdn::platform {

// Whether another instance of this program file was already running when
// this one started. Fixed at start, as the player asks it on every reload.
class InstanceService {
public:
    virtual ~InstanceService() = default;
    [[nodiscard]] virtual bool previousInstanceRunning() const = 0;
};

} // namespace vdn::platform
