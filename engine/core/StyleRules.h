#pragma once

#include "engine/core/TextFormat.h"

#include <map>
#include <string>

namespace vdn::core {

// The styles a style sheet gives HTML text, as the formats they set. Flash
// Player reads two kinds of selector: a tag's name ("p") and a class
// (".name", matching a class attribute whole, in any letter case); both
// are kept here lowered and without the dot. Other selectors match nothing.
struct StyleRules {
    std::map<std::string, TextFormat> tags;
    std::map<std::string, TextFormat> classes;
};

} // namespace vdn::core
