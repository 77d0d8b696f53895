#include "engine/core/TextBounds.h"

#include "engine/core/EditTextObject.h"
#include "engine/core/StaticTextObject.h"

namespace vdn::core {

std::optional<std::array<double, 4>> textBounds(const DisplayObject& object)
{
    const swf::Rect* rect = nullptr;
    if (object.kind() == DisplayObject::Kind::EditText)
        rect = &static_cast<const EditTextObject&>(object).bounds();
    else if (object.kind() == DisplayObject::Kind::StaticText)
        rect = &static_cast<const StaticTextObject&>(object).text().bounds;
    if (!rect)
        return std::nullopt;
    return std::array<double, 4>{double(rect->xMin.value), double(rect->xMax.value), double(rect->yMin.value),
                                 double(rect->yMax.value)};
}

} // namespace vdn::core
