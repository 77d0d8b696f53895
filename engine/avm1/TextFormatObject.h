#pragma once

#include "engine/avm1/Object.h"
#include "engine/core/TextFormat.h"

#include <string>

namespace vdn::avm1 {

// A TextFormat: the format it carries lives here, where the text fields
// read it, and its properties are accessors on the prototype that convert
// what scripts put as Flash Player does (sizes to whole numbers, colours
// to 32 bits, alignments to the four names).
class TextFormatObject : public Object {
public:
    using Object::Object;

    [[nodiscard]] core::TextFormat& format() { return m_format; }
    // "block", "inline" or "none": kept for scripts, fields lay out every
    // paragraph as a block.
    [[nodiscard]] std::string& display() { return m_display; }

private:
    core::TextFormat m_format;
    std::string m_display = "block";
};

// A new TextFormat object holding `format`.
[[nodiscard]] TextFormatObject* newTextFormat(Vm& vm, const core::TextFormat& format);

} // namespace vdn::avm1
