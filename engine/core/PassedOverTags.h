#pragma once

#include <string_view>

namespace vdn::swf {
struct MovieDefinition;
}

namespace vdn::core {

// Tells on standard error, one line each, which broken tags of a movie that
// did load were passed over, so that a movie playing oddly shows why.
void reportPassedOverTags(std::string_view movie, const swf::MovieDefinition& definition);

} // namespace vdn::core
