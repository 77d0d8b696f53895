#pragma once

#include "engine/avm1/Host.h"

#include <string>

namespace vdn::avm1 {

class Object;
class Vm;

// loadVariables and loadVariablesNum: the pairs of the loaded form data
// become variables of the target clip, then its onClipEvent(data) handlers
// and its onData method run. A failed load sets nothing and runs nothing.
// With GET or POST the variables of `source`, the timeline the request
// comes from, go along as a form; its children do not.
void loadVariables(Vm& vm, Object* target, const std::string& url, UrlRequest::Method method, Object* source);
// Data came for the clip: its onClipEvent(data) handlers run the way its
// other clip events do, queued with the frame's actions, then its onData
// method.
void announceClipData(Vm& vm, Object* target);

} // namespace vdn::avm1
