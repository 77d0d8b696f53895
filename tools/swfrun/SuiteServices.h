#pragma once

#include "engine/avm1/HostServices.h"

#include <QString>

namespace vdn::swfrun {

// The player services of a suite run: shared objects in the run's own
// folder, so no case sees another's, and dialogs that answer as the suite's
// harness does. An open dialog picks files when one of the movie's filters
// is described as "debug-select-success" (test.txt, or test1.txt to
// test3.txt when several may be picked); a save dialog takes the suggested
// name "debug-success.txt". Every other dialog is cancelled. Nothing is
// ever read or written through them.
[[nodiscard]] avm1::PlayerServices suiteServices(const QString& movie, const QString& sharedObjectFolder);

} // namespace vdn::swfrun
