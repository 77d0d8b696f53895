#pragma once

#include "platform/ScreenSaverService.h"

#include <QList>

namespace vdn::fakes {

// Records every switch in order: false for off, true for on.
class FakeScreenSaverService final : public platform::ScreenSaverService {
public:
    void setScreenSaverActive(bool active) override { calls.append(active); }

    QList<bool> calls;
};

} // namespace vdn::fakes
