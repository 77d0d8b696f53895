// MovieClipLoader: movies loaded into clips, with progress events.
#include "engine/avm1/Builtins.h"
#include "engine/avm1/Vm.h"

namespace vdn::avm1 {

void installMovieClipLoaderClass(Vm&)
{
}

} // namespace vdn::avm1
