#include "engine/avm1/TextFieldObject.h"

#include "engine/avm1/ClipObject.h"
#include "engine/avm1/Heap.h"
#include "engine/avm1/ScriptObjects.h"
#include "engine/avm1/TextFields.h"
#include "engine/core/EditTextObject.h"
#include "engine/core/MovieClip.h"


namespace vdn::avm1 {

TextFieldObject::TextFieldObject(Object* prototype, ScriptObjects& scripts, core::EditTextObject* field)
    : LeafStageObject(prototype, field->placement().name, scripts), m_field(field)
{
    if (const swf::EditText* definition = field->definition(); definition && definition->csmSettings)
        m_textSettings = *definition->csmSettings;
    else
        m_textSettings.gridFit = 1; // pixel
}

void TextFieldObject::trace(Tracer& tracer) const
{
    LeafStageObject::trace(tracer);
    tracer.mark(m_styleSheet);
}

core::EditTextObject* TextFieldObject::field()
{
    scripts().checkClips();
    return m_field;
}

core::DisplayObject* TextFieldObject::displayObject()
{
    return field();
}

std::size_t TextFieldObject::footprint() const
{
    return Object::footprint() + (m_field ? sizeof(core::EditTextObject) : 0);
}

StageObject* TextFieldObject::duplicate(std::string_view newName, std::int32_t depth)
{
    core::EditTextObject* field = this->field();
    core::MovieClip* parent = field ? field->parent() : nullptr;
    const std::int64_t timelineDepth = std::int64_t{depth} + ScriptDepthOffset;
    if (!parent || timelineDepth < 0 || timelineDepth > MaximumPlacingDepth)
        return nullptr;
    // The copy takes the original's transform and colour, not its
    // visibility nor its filters.
    core::Placement placement = field->placement();
    placement.name = std::string(newName);
    placement.visible = true;
    placement.filters.clear();
    const swf::EditText* definition = field->definition();
    auto copy = std::make_unique<core::EditTextObject>(field->context(), definition,
                                                       definition ? definition->bounds : swf::Rect{},
                                                       static_cast<std::int32_t>(timelineDepth), std::move(placement),
                                                       parent, core::DisplayObject::Origin::Script);
    core::EditTextObject& placed = *copy;
    parent->placeObjectByScript(std::move(copy));
    return scripts().textFields().objectFor(placed);
}

// A field's position is where its box starts, as Flash Player reports it.
std::array<std::int32_t, 2> TextFieldObject::positionOrigin()
{
    const swf::Rect& box = field()->bounds();
    return {box.xMin.value, box.yMin.value};
}

// A field's size is its box, not a scale of it: the box takes `pixels` as
// its own width or height, and the field's scale stays, so a field at
// _xscale 200 given _width 20 reports 40.
void TextFieldObject::setSize(Axis axis, double pixels)
{
    core::EditTextObject* field = this->field();
    if (axis == Axis::Horizontal)
        field->setWidth(pixels);
    else
        field->setHeight(pixels);
}

} // namespace vdn::avm1
