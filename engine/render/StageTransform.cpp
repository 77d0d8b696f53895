#include "engine/render/StageTransform.h"

#include <algorithm>

namespace vdn {

QTransform stageTransform(QSizeF stage, QSizeF control, ScaleMode mode)
{
    if (stage.width() <= 0 || stage.height() <= 0 || control.isEmpty())
        return {};
    double scaleX = control.width() / stage.width();
    double scaleY = control.height() / stage.height();
    switch (mode) {
    case ScaleMode::ShowAll:
        scaleX = scaleY = std::min(scaleX, scaleY);
        break;
    case ScaleMode::NoBorder:
        scaleX = scaleY = std::max(scaleX, scaleY);
        break;
    case ScaleMode::ExactFit:
        break;
    }
    const double offsetX = (control.width() - stage.width() * scaleX) / 2.0;
    const double offsetY = (control.height() - stage.height() * scaleY) / 2.0;
    return QTransform(scaleX, 0, 0, scaleY, offsetX, offsetY);
}

} // namespace vdn
