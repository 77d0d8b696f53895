#include "engine/core/TextObjects.h"

#include "engine/core/EditTextObject.h"
#include "engine/core/MovieContext.h"
#include "engine/core/StaticTextObject.h"

namespace vdn::core {

std::unique_ptr<DisplayObject> makeTextObject(MovieContext& context, const swf::Character& character,
                                              std::int32_t depth, const Placement& placement, MovieClip* parent)
{
    if (const auto* text = std::get_if<swf::Text>(&character))
        return std::make_unique<StaticTextObject>(*text, depth, placement, parent);
    if (const auto* edit = std::get_if<swf::EditText>(&character)) {
        // Fields are named like clips: scripts reach an unnamed one as instanceN.
        Placement named = placement;
        if (named.name.empty())
            named.name = context.nextInstanceName();
        return std::make_unique<EditTextObject>(context, edit, edit->bounds, depth, std::move(named), parent);
    }
    return nullptr;
}

} // namespace vdn::core
