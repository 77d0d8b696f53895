#pragma once

#include "platform/InstanceService.h"

#include <QLockFile>
#include <QString>
#include <QTimer>

namespace vdn::platform {

// One lock per user and program file, a QLockFile named after the program
// file in the user's runtime folder. Whoever holds it is "the instance that
// runs"; a lock left by a crashed program does not count.
//
// An instance that finds the lock taken keeps trying to take it, on its
// thread's event loop, until the holder has exited. After a hand-over the
// earlier program releases the lock only at its very end, some time after
// its window has gone, so a single attempt right after the hand-over could
// miss it; and a third program started later must find the lock held by
// the second. Construct it once the application object exists.
class LinuxInstanceService final : public InstanceService {
public:
    // `programFileName` names the lock: the running program's file name
    // unless a test gives another.
    explicit LinuxInstanceService(const QString& programFileName = runningProgramFileName());

    [[nodiscard]] bool previousInstanceRunning() const override;
    [[nodiscard]] bool holdsLock() const;
    [[nodiscard]] QString lockFilePath() const;

    [[nodiscard]] static QString runningProgramFileName();

private:
    void retryLock();

    QLockFile m_lock;
    bool m_previousInstanceRunning = false;
    QTimer m_retryTimer;
};

} // namespace vdn::platform
