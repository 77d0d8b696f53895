#pragma once

#include "platform/VersionService.h"

namespace vdn::platform {

class LinuxVersionService final : public VersionService {
public:
    [[nodiscard]] SystemVersion systemVersion() const override;
};

} // namespace vdn::platform
