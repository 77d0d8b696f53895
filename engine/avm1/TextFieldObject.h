#pragma once

#include "engine/avm1/LeafStageObject.h"
#include "engine/swf/Text.h"

#include <optional>
#include <string>

namespace vdn::core {
class EditTextObject;
}

namespace vdn::avm1 {

// The script object of a text field. It keeps the field until the field
// leaves the stage.
class TextFieldObject : public LeafStageObject {
public:
    TextFieldObject(Object* prototype, ScriptObjects& scripts, core::EditTextObject* field);

    // The field, or null once it left the stage.
    [[nodiscard]] core::EditTextObject* field();
    void detach() { m_field = nullptr; }

    [[nodiscard]] core::DisplayObject* displayObject() override;
    // With the field, while it is there: a loop making fields makes them
    // as fast as their objects.
    [[nodiscard]] std::size_t footprint() const override;
    // duplicateMovieClip of a field: a new field of its definition (an
    // empty box for one a script made), placed as the original is (matrix
    // and colour; not its name, visibility or filters); what scripts did to
    // the original stays with it.
    StageObject* duplicate(std::string_view newName, std::int32_t depth) override;
    // tabIndex: where Tab visits the field among those that have one; none
    // until a script gives it (then undefined and null take it away again).
    [[nodiscard]] std::optional<double> tabIndex() const { return m_tabIndex; }
    void setTabIndex(std::optional<double> index) { m_tabIndex = index; }
    // antiAliasType, gridFitType, thickness and sharpness: what the field's
    // definition gave (CSMTextSettings) until a script writes them. They
    // belong to the field, so a duplicate starts from its definition again.
    [[nodiscard]] swf::CsmTextSettings& textSettings() { return m_textSettings; }
    // styleSheet: what a script gave, if an object (not only a
    // TextField.StyleSheet).
    [[nodiscard]] Object* styleSheet() const { return m_styleSheet; }
    void setStyleSheet(Object* sheet) { m_styleSheet = sheet; }

    void trace(Tracer& tracer) const override;

protected:
    [[nodiscard]] std::array<std::int32_t, 2> positionOrigin() override;
    void setSize(Axis axis, double pixels) override;

private:
    core::EditTextObject* m_field;
    std::optional<double> m_tabIndex;
    swf::CsmTextSettings m_textSettings;
    Object* m_styleSheet = nullptr;
};

} // namespace vdn::avm1
