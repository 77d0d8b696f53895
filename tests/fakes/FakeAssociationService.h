#pragma once

#include "platform/AssociationService.h"

#include <QString>
#include <QStringList>

namespace vdn::fakes {

// Records each call as "set <extension key> <type key> <icon file> <program>"
// or "remove <extension key> <type key>"; a call whose extension is in
// `failingExtensions` fails with "failed <extension>".
class FakeAssociationService final : public platform::AssociationService {
public:
    [[nodiscard]] platform::AssociationOutcome set(const platform::AssociationSlot& slot,
                                                   const QString& program) override
    {
        calls << QStringLiteral("set %1 %2 %3 %4").arg(slot.extensionKey(), slot.typeKey(), slot.iconFile, program);
        return outcome(slot);
    }

    [[nodiscard]] platform::AssociationOutcome remove(const platform::AssociationSlot& slot) override
    {
        calls << QStringLiteral("remove %1 %2").arg(slot.extensionKey(), slot.typeKey());
        return outcome(slot);
    }

    QStringList calls;
    QStringList failingExtensions;

private:
    [[nodiscard]] platform::AssociationOutcome outcome(const platform::AssociationSlot& slot) const
    {
        if (failingExtensions.contains(slot.extension))
            return {QStringLiteral("failed ") + slot.extension};
        return {};
    }
};

} // namespace vdn::fakes
