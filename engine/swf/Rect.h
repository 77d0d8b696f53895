#pragma once

#include "engine/swf/Twips.h"

namespace vdn::swf {

class Reader;

// RECT: bounds in twips. Not normalised: a file may give xMin > xMax and the
// record keeps what it says.
struct Rect {
    Twips xMin;
    Twips xMax;
    Twips yMin;
    Twips yMax;

    [[nodiscard]] constexpr Twips width() const { return Twips{xMax.value - xMin.value}; }
    [[nodiscard]] constexpr Twips height() const { return Twips{yMax.value - yMin.value}; }
    bool operator==(const Rect&) const = default;
};

// Reads a RECT and leaves the reader byte-aligned after it.
Rect readRect(Reader& reader);

} // namespace vdn::swf
