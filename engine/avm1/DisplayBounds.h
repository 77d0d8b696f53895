#pragma once

#include "engine/core/Affine.h"

#include <array>
#include <optional>

namespace vdn::core {
class DisplayObject;
}

namespace vdn::avm1 {

// A box in twips: xMin, xMax, yMin, yMax. Doubles, so that a box scaled
// past the format's 32-bit twips still compares and converts safely.
using TwipsBox = std::array<double, 4>;

// Whether a box takes in the strokes' width (getBounds) or only the edges
// the strokes follow (getRect), as far as a shape's definition tells them
// apart: DefineShape4 and DefineMorphShape2 carry both boxes, the older
// shapes and drawings only the one with the strokes.
enum class Strokes { Included, Excluded };

// What an object draws, in the twips `map` takes its own to: shapes, morphs
// at their ratio, texts, bitmaps, a script's drawing, and what clips and
// buttons hold. None when it draws nothing. Flash Player hands the matrix
// down to every part a clip or button holds, and each part puts its own box
// through the whole map: a clip's box is as tight as its parts, never the
// box round a turned child's box. Each part's box there is rounded to
// whole twips, as the player keeps boxes.
[[nodiscard]] std::optional<TwipsBox> boundsThrough(const core::DisplayObject& object, const core::Affine& map,
                                                    Strokes strokes = Strokes::Included);
// The same in the object's own twips.
[[nodiscard]] std::optional<TwipsBox> ownBounds(const core::DisplayObject& object,
                                                Strokes strokes = Strokes::Included);

// From an object's own twips to the main timeline's (whose own matrix is
// left out: scripts measure in the main timeline's coordinates).
[[nodiscard]] core::Affine toRoot(const core::DisplayObject& object);

// From an object's own twips to the stage's: toRoot, then the main
// timeline's own matrix.
[[nodiscard]] core::Affine toStage(const core::DisplayObject& object);

// The inverse of `map` as Flash Player keeps a matrix: its offset on whole
// twips, rounded as the processor rounds (to nearest, halves to even).
// Whatever maps a point or a box back into an object's space goes through
// it: _xmouse, globalToLocal, getBounds in another object's space.
[[nodiscard]] core::Affine invertedOnWholeTwips(const core::Affine& map);

// The box around `box` once `map` has taken its corners.
[[nodiscard]] TwipsBox transformed(const TwipsBox& box, const core::Affine& map);

} // namespace vdn::avm1
