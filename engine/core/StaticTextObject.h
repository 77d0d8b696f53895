#pragma once

#include "engine/core/DisplayObject.h"
#include "engine/swf/Text.h"

namespace vdn::core {

// A placed DefineText or DefineText2: glyphs where the author set them.
// The definition belongs to the movie, which outlives the object.
class StaticTextObject : public DisplayObject {
public:
    StaticTextObject(const swf::Text& text, std::int32_t depth, Placement placement, MovieClip* parent)
        : DisplayObject(Kind::StaticText, depth, std::move(placement), parent), m_text(text)
    {
    }
    [[nodiscard]] const swf::Text& text() const { return m_text; }

private:
    const swf::Text& m_text;
};

} // namespace vdn::core
