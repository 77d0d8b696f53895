#pragma once

#include "engine/avm1/Host.h"

#include <string_view>

namespace vdn::avm1 {

class Vm;

// Where a URL request sends its answer: a browser window, a clip or level
// that the loaded movie replaces, or a clip that receives variables.
enum class UrlTargetKind { Window, Clip, Variables };

// Schemes no movie may open: they would run script in a browser or read
// local files. Checked after leading white space and in any letter case,
// since players see " JavaScript:" as the same scheme.
[[nodiscard]] bool isRefusedUrl(std::string_view url);

// The one way a script reaches the network or the player: "FSCommand:"
// URLs become fscommands, refused schemes are dropped and reported, and the
// rest go to the host as open or load requests.
void requestUrl(Vm& vm, std::string_view url, std::string_view target, UrlRequest::Method method,
                UrlTargetKind kind);

} // namespace vdn::avm1
