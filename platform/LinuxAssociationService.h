#pragma once

#include "platform/AssociationService.h"

#include <QString>

namespace vdn::platform {

// The association in the user's freedesktop folders. For a slot with type
// key T, set writes:
//  - the MIME type of the extension: the one the system already declares for
//    exactly that glob, or else our package mime/packages/veldorine-T.xml
//    declaring application/x-veldorine-T, compiled by update-mime-database;
//  - the desktop entry applications/veldorine-T.desktop that starts the
//    program with the opened file;
//  - that entry as the type's default in mimeapps.list.
// T reaches file and type names only through freedesktop::fileNamePart.
// Remove deletes the entry, our package and our mimeapps.list lines.
class LinuxAssociationService final : public AssociationService {
public:
    // The folders default to $XDG_DATA_HOME and $XDG_CONFIG_HOME (or
    // ~/.local/share and ~/.config).
    explicit LinuxAssociationService(QString dataHome = userDataHome(), QString configHome = userConfigHome());

    [[nodiscard]] AssociationOutcome set(const AssociationSlot& slot, const QString& program) override;
    [[nodiscard]] AssociationOutcome remove(const AssociationSlot& slot) override;

    [[nodiscard]] QString desktopEntryPath(const AssociationSlot& slot) const;
    [[nodiscard]] QString mimePackagePath(const AssociationSlot& slot) const;
    [[nodiscard]] QString mimeAppsListPath() const;
    [[nodiscard]] static QString desktopEntryId(const AssociationSlot& slot);
    [[nodiscard]] static QString ownMimeType(const AssociationSlot& slot);

    [[nodiscard]] static QString userDataHome();
    [[nodiscard]] static QString userConfigHome();

private:
    [[nodiscard]] QString updateMimeDatabase() const;

    QString m_dataHome;
    QString m_configHome;
};

} // namespace vdn::platform
