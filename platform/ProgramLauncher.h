#pragma once

#include <QString>

namespace vdn::platform {

// Starts another program of the system by its file name and does not wait
// for it. The programs are delivered in one folder, so the running
// program's own folder is searched first, then PATH.
class ProgramLauncher {
public:
    virtual ~ProgramLauncher() = default;
    // False when no such program was found or it could not be started.
    virtual bool startProgram(const QString& programFileName) = 0;
};

} // namespace vdn::platform
