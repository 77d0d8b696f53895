#pragma once

#include "settings/ToolDialogs.h"

namespace vdn {

class QtToolDialogs final : public ToolDialogs {
public:
    explicit QtToolDialogs(QString programTitle);

    void information(QWidget* owner, const QString& text) override;
    [[nodiscard]] QString openFileDialog(QWidget* owner, const QString& filter) override;

private:
    QString m_programTitle;
};

} // namespace vdn
