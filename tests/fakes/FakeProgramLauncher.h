#pragma once

#include "platform/ProgramLauncher.h"

#include <QStringList>

namespace vdn::fakes {

// Records the programs it was asked to start; `starts` says whether they do.
class FakeProgramLauncher final : public platform::ProgramLauncher {
public:
    bool startProgram(const QString& programFileName) override
    {
        started.append(programFileName);
        return starts;
    }

    QStringList started;
    bool starts = true;
};

} // namespace vdn::fakes
