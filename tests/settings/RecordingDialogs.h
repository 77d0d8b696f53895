#pragma once

#include "settings/ToolDialogs.h"

#include <QStringList>

namespace vdn::test {

// Answers the settings tool's dialogs at once: every information box is
// recorded and closed, the open-file dialog returns `chosenFile`.
class RecordingDialogs final : public ToolDialogs {
public:
    void information(QWidget* /*owner*/, const QString& text) override { messages << text; }
    [[nodiscard]] QString openFileDialog(QWidget* /*owner*/, const QString& filter) override
    {
        filters << filter;
        return chosenFile;
    }

    QStringList messages;
    QStringList filters;
    QString chosenFile;
};

} // namespace vdn::test
