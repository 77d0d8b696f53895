#pragma once

namespace vdn::avm1 {

class Vm;

// TextSnapshot and MovieClip.getTextSnapshot; installed with TextField.
void installTextSnapshotClass(Vm& vm);

} // namespace vdn::avm1
