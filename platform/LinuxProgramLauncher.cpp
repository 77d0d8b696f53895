#include "platform/LinuxProgramLauncher.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>

namespace vdn::platform {

bool LinuxProgramLauncher::startProgram(const QString& programFileName)
{
    QString program = QStandardPaths::findExecutable(programFileName, {QCoreApplication::applicationDirPath()});
    if (program.isEmpty())
        program = QStandardPaths::findExecutable(programFileName);
    if (program.isEmpty())
        return false;
    return QProcess::startDetached(program, {});
}

} // namespace vdn::platform
