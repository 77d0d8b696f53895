#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace vdn::core {
class EditTextObject;
class MovieClip;
}

namespace vdn::avm1 {

class Object;
class ScriptObjects;
class TextFieldObject;
class Tracer;
class Vm;

// The script side of a movie's text fields: one object per field, made on
// first use and dropped when the field leaves the stage; the fields bound
// to variables; and the field that has the keyboard focus.
//
// Text variables, as Flash Player binds them:
// - The variable is a path ("score", "_root.data.name", "/:level") read and
//   written from the clip that holds the field, as that clip's own
//   GetVariable and SetVariable would; a field in a button's state is held
//   by the clip that holds the button.
// - When the field is placed (before the frame's actions run) it shows its
//   variable; a variable that does not exist yet takes the field's text
//   then, so the frame's script already reads it.
// - Once a frame, after the scripts, every field shows its variable again:
//   a variable made or changed after the field is seen then (a script that
//   sets it reads the old text until the frame is over). The path is
//   followed afresh each time: while it reaches no clip the field keeps its
//   text and writes nothing; a clip placed (again) without the variable
//   takes the field's text.
// - Typing and edits write the field's text back to the variable at once.
class TextFields {
public:
    explicit TextFields(ScriptObjects& scripts) : m_scripts(scripts) {}

    [[nodiscard]] TextFieldObject* objectFor(core::EditTextObject& field);
    // The display lists changed: objects of fields that went are dropped.
    void check();
    void markRoots(Tracer& tracer) const;

    // Once a frame: each field with a variable shows the variable's value.
    // A variable that does not exist yet takes the field's text.
    void updateBindings(Vm& vm);
    // A field just placed: it shows its variable, or gives its text to a
    // variable that does not exist yet.
    void bind(Vm& vm, core::EditTextObject& field);
    // After typing: the field's text goes to its variable.
    void writeBinding(Vm& vm, core::EditTextObject& field);

    // The input field typing goes to, if any (Selection.setFocus, a click).
    [[nodiscard]] core::EditTextObject* focus();
    // For Selection and clicks: the field that gets the keys, or none. The
    // focus events are the caller's to send.
    void setFocus(core::EditTextObject* field);
    // The editing keys (arrows, Home, End, Backspace, Delete, Enter) for
    // the focused field, by Flash Player's key codes; true when a field took
    // the key. Characters come by typeText only, as the system typed them.
    // The field's onChanged listeners hear of a change.
    bool keyDown(Vm& vm, int keyCode, bool shift);
    bool typeText(Vm& vm, std::u16string_view text);
    // The system's input method composing text in the focused input field:
    // the composition stands in the field in place of what was selected
    // (scripts read it in the field's text) with the caret or selection
    // where the input method puts it, counted in the composition; each
    // replaces the last, and an empty one takes it away. It is not typed
    // yet: no onChanged, no variable written. Text typed next stands in its
    // place; the field losing the focus keeps it as typed, with onChanged.
    void compose(std::u16string_view text, std::optional<std::pair<std::size_t, std::size_t>> cursor);
    // An editing command for the focused field: "SelectAll", "Copy", "Cut",
    // "Paste", "Enter", "MoveLeft", "MoveRight". A password field copies
    // nothing. The clipboard is the player's own, not the system's: a movie
    // never reads what other programs put there.
    void editCommand(Vm& vm, std::string_view command);
    void setClipboard(std::u16string text) { m_clipboard = std::move(text); }

    // A press on the character at `index` of a field: its link, if any, is
    // followed. "asfunction:path,argument" calls the function the path
    // names, read as a variable from the field's clip, as a method of the
    // object that holds it; other URLs go through getURL's policy, which
    // refuses javascript: and file:.
    void followLink(Vm& vm, core::EditTextObject& field, std::size_t index);

private:
    void changedByUser(Vm& vm, core::EditTextObject& field);
    // The fields on the stage, in every level.
    [[nodiscard]] std::vector<core::EditTextObject*> liveFields() const;
    // Bindings are read and written by script rules (getters, watchers,
    // paths), so they run as scripts do: through a method of this object,
    // under the script time limit, with script errors caught.
    [[nodiscard]] Object* binder(Vm& vm);

    ScriptObjects& m_scripts;
    std::unordered_map<const core::EditTextObject*, TextFieldObject*> m_objects;
    core::EditTextObject* m_focus = nullptr;
    Object* m_binder = nullptr;
    struct Composition {
        core::EditTextObject* field; // compared only: the focused one when used
        std::size_t begin;
        std::size_t length;
    };
    std::optional<Composition> m_composition;
    std::u16string m_clipboard;
};

} // namespace vdn::avm1
