#pragma once

#include "platform/WindowService.h"

#include <QStringList>

#include <functional>

namespace vdn::fakes {

// Records each caption it was asked to close. `onClose` runs inside the
// call, as the earlier player's exit procedure runs before the real
// service returns: a test can write that player's resume record there.
class FakeWindowService final : public platform::WindowService {
public:
    void closeWindowWithCaption(const QString& caption) override
    {
        closedCaptions.append(caption);
        if (onClose)
            onClose(caption);
    }

    QStringList closedCaptions;
    std::function<void(const QString& caption)> onClose;
};

} // namespace vdn::fakes
