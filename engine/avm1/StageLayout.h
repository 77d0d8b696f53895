#pragma once

#include <string>

namespace vdn::avm1 {

// How the movies asked the stage to be laid out, in the player's own
// spelling. The player has one stage whatever movies it plays: the Stage
// object of each set of built-ins reads and writes this one state, so a
// scaleMode written by a movie of either version group is what every movie
// reads back and what decides Stage.width and height for all of them.
struct StageLayout {
    std::string align;
    std::string scaleMode = "showAll";
    std::string displayState = "normal";
};

} // namespace vdn::avm1
