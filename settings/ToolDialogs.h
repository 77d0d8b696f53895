#pragma once

#include <QString>

class QWidget;

namespace vdn {

// The modal dialogs of the settings tool. The window asks through this so
// that its tests can answer in place of the user.
class ToolDialogs {
public:
    virtual ~ToolDialogs() = default;

    // An information box with one OK button, captioned with the program
    // title; returns once the user has closed it.
    virtual void information(QWidget* owner, const QString& text) = 0;

    // The open-file dialog titled "ファイルを開く" with one filter
    // ("description (patterns)"); the chosen file's full path, or an empty
    // text when the user cancels.
    [[nodiscard]] virtual QString openFileDialog(QWidget* owner, const QString& filter) = 0;
};

} // namespace vdn
