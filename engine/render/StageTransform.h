#pragma once

#include <QRectF>
#include <QSizeF>
#include <QTransform>

namespace vdn {

// How the movie's stage is fitted into the control, the values of the
// control's ScaleMode member.
enum class ScaleMode { ShowAll = 0, NoBorder = 1, ExactFit = 2 };

// Maps stage pixels (twips / 20) to control pixels. Show all keeps the aspect
// ratio and fits the whole stage; no border keeps it and fills the control,
// cropping the stage; exact fit stretches. The stage is centred.
[[nodiscard]] QTransform stageTransform(QSizeF stagePixels, QSizeF controlPixels, ScaleMode mode);

} // namespace vdn
