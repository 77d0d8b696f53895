#include "settings/QtToolDialogs.h"

#include <QFileDialog>
#include <QMessageBox>

namespace vdn {

QtToolDialogs::QtToolDialogs(QString programTitle)
    : m_programTitle(std::move(programTitle))
{
}

void QtToolDialogs::information(QWidget* owner, const QString& text)
{
    QMessageBox::information(owner, m_programTitle, text, QMessageBox::Ok);
}

QString QtToolDialogs::openFileDialog(QWidget* owner, const QString& filter)
{
    // The chosen path is taken whole, however long it is.
    return QFileDialog::getOpenFileName(owner, QStringLiteral("ファイルを開く"), QString(), filter);
}

} // namespace vdn
