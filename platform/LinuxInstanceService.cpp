#include "platform/LinuxInstanceService.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace vdn::platform {

namespace {

// Taking a free lock costs one file creation; five tries a second finds
// the earlier program's exit soon enough and costs nothing noticeable.
constexpr int retryIntervalMs = 200;

QString lockPathFor(const QString& programFileName)
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return folder + QLatin1Char('/') + programFileName + QStringLiteral(".lock");
}

} // namespace

LinuxInstanceService::LinuxInstanceService(const QString& programFileName)
    : m_lock(lockPathFor(programFileName))
{
    // Only a dead owner makes a lock stale; an old lock of a program that
    // still runs, however long, is in force.
    m_lock.setStaleLockTime(0);
    if (m_lock.tryLock(0))
        return;
    // Any other failure (no runtime folder, no permission) says nothing
    // about another instance; the program then runs as if alone.
    if (m_lock.error() != QLockFile::LockFailedError)
        return;
    m_previousInstanceRunning = true;
    m_retryTimer.setInterval(retryIntervalMs);
    QObject::connect(&m_retryTimer, &QTimer::timeout, [this] { retryLock(); });
    m_retryTimer.start();
}

bool LinuxInstanceService::previousInstanceRunning() const
{
    return m_previousInstanceRunning;
}

bool LinuxInstanceService::holdsLock() const
{
    return m_lock.isLocked();
}

QString LinuxInstanceService::lockFilePath() const
{
    return m_lock.fileName();
}

QString LinuxInstanceService::runningProgramFileName()
{
    return QFileInfo(QCoreApplication::applicationFilePath()).fileName();
}

void LinuxInstanceService::retryLock()
{
    if (m_lock.tryLock(0) || m_lock.error() != QLockFile::LockFailedError)
        m_retryTimer.stop();
}

} // namespace vdn::platform
