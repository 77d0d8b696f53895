#pragma once

#include <QString>

namespace vdn::platform {

// One extension whose files the settings tool makes open with a program,
// and the names every layout of the association derives from it. The
// extension is used exactly as the user typed it: not trimmed, a leading
// dot, blanks or an empty text included.
struct AssociationSlot {
    QString extension;
    // "<tool folder>/icon/<extension>.ico", whether or not the file exists.
    QString iconFile;

    [[nodiscard]] static AssociationSlot forExtension(const QString& extension, const QString& toolFolder)
    {
        return {extension, toolFolder + QStringLiteral("/icon/") + extension + QStringLiteral(".ico")};
    }
    // The key that names the file kind: "." and the extension.
    [[nodiscard]] QString extensionKey() const { return QLatin1Char('.') + extension; }
    // The key of the file type the extension points to: the extension and "file".
    [[nodiscard]] QString typeKey() const { return extension + QStringLiteral("file"); }
};

// How one set or remove went. The failure is a sentence for the user,
// naming what could not be done (a file, a folder, a tool).
struct AssociationOutcome {
    QString failure;

    [[nodiscard]] bool succeeded() const { return failure.isEmpty(); }
};

// The system's record of which program opens which kind of file. On Windows
// that is the extension key and the type key under HKEY_CLASSES_ROOT; on
// Linux the user's freedesktop MIME, desktop-entry and default-application
// files. Only the settings tool writes it.
class AssociationService {
public:
    virtual ~AssociationService() = default;

    // After success, opening a file whose name ends in the slot's extension
    // key starts `program` with that file's path as its one argument, and the
    // slot's icon file is the icon of such files. Overwrites what an earlier
    // set of the same slot wrote. `program` is not checked.
    [[nodiscard]] virtual AssociationOutcome set(const AssociationSlot& slot, const QString& program) = 0;

    // Takes the slot's association back: afterwards nothing that set wrote
    // for it is left (the Windows layout deletes both keys whole, whoever
    // wrote them). Finding nothing to delete is success.
    [[nodiscard]] virtual AssociationOutcome remove(const AssociationSlot& slot) = 0;
};

} // namespace vdn::platform
