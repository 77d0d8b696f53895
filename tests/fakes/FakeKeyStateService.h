#pragma once

#include "platform/KeyStateService.h"

namespace vdn::fakes {

class FakeKeyStateService final : public platform::KeyStateService {
public:
    [[nodiscard]] bool escapeHeld() const override { return escapeDown; }

    bool escapeDown = false;
};

} // namespace vdn::fakes
