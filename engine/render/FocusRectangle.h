#pragma once

#include "engine/core/MovieContext.h"

#include <QPainter>
#include <QTransform>

namespace vdn::render {

// The yellow frame Flash Player draws around what Tab gave the keyboard
// focus to, over everything else: three pixels wide, inside the object's
// box. Nothing when the movie shows none.
void drawFocusRectangle(QPainter& painter, const core::MovieContext& movie, const QTransform& stageToDevice);

} // namespace vdn::render
