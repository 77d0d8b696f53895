#pragma once

#include "platform/InstanceService.h"

namespace vdn::fakes {

class FakeInstanceService final : public platform::InstanceService {
public:
    [[nodiscard]] bool previousInstanceRunning() const override { return running; }

    bool running = false;
};

} // namespace vdn::fakes
