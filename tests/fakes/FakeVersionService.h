#pragma once

#include "platform/VersionService.h"

namespace vdn::fakes {

class FakeVersionService final : public platform::VersionService {
public:
    [[nodiscard]] platform::SystemVersion systemVersion() const override { return version; }

    platform::SystemVersion version{6, 1};
};

} // namespace vdn::fakes
