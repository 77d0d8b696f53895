#pragma once

#include "engine/avm1/Object.h"

#include <array>
#include <optional>
#include <vector>

namespace vdn::core {
class DisplayObject;
class EditTextObject;
class MouseInput;
class MovieClip;
class MovieContext;
class MouseTargets;
}

namespace vdn::avm1 {

class ScriptObjects;
class StageObject;
class Tracer;
class Vm;

// Who moved the focus: the keyboard (Tab), a script (Selection.setFocus,
// or the focused object leaving), or a press of the pointer.
enum class FocusBy { Script, Keyboard, Pointer };

// The keyboard focus of one movie: the button, clip or text field that
// hears the keys first, Selection's view of it, and Tab and Shift+Tab
// moving it, by Flash Player's rules:
//
// - What takes the focus: a button, a clip or a text field on the stage;
//   never a level's main timeline. A focused object that leaves its
//   display list (or is in a clip that does), or that a script hides,
//   loses it: the focus goes to nothing, with the events of any change.
// - What a script may focus: any button or text field (selectable or
//   not); a clip with button handlers, or whose focusEnabled is true.
//   Selection.setFocus on anything else answers false and changes nothing.
// - A change: the old object hears onKillFocus(new), the new one
//   onSetFocus(old), then Selection's listeners onSetFocus(old, new).
//   Only then does a text field take the keys: during the events
//   Selection's indices read -1.
// - A text field a script or Tab focuses, even one that had the focus,
//   has all its text selected; a press puts the caret where it was. A
//   field that loses the focus keeps only a caret at its start, where
//   replaceSel then inserts.
// - The focus shown: Tab or a script moving the focus to a button or clip
//   shows it there, as if the pointer were over it. The object the
//   pointer was over rolls out and the focused one rolls over (from Tab at
//   once, from a script after the script, in order); focus moved to a text
//   field or nothing rolls the last one out. Each change a script makes
//   shows the object that had the focus again before the new one, where it
//   is no longer the pointer's: an object that draws nothing cannot stay
//   the pointer's (see MouseInput::highlight), so it rolls over and out
//   once as it gains the focus and once more as it loses it. While the focus is shown the
//   focused object hears onKeyDown and onKeyUp, Enter and Space press it
//   (where its _focusrect allows the frame), and the frame is drawn round
//   it, where the picture shows the object, as _focusrect allowed when the
//   focus was shown. The pointer ends it (see pointerActed); a text field
//   never hears the keys' events.
// - A press of the pointer focuses the selectable text field under it; a
//   press elsewhere takes the focus from a text field, and as a script's
//   move to nothing, rolls the pointer's object out once the press's own
//   events have run; the press goes on over that object and is let go
//   there. Nothing else takes the focus from the pointer. The player's window losing the system's
//   focus takes the movie's focus to nothing.
// - Tab's order: by tabIndex where any object has one (-1 counts as none),
//   those without left out; else by position, row by row. Visited: buttons
//   and clips with button handlers unless tabEnabled is false, clips with
//   tabEnabled true, input text fields unless tabEnabled is false; inside a
//   clip (a level's main timeline too) unless its tabChildren is false;
//   nothing hidden.
class KeyboardFocus {
public:
    KeyboardFocus(core::MouseTargets& buttons, core::MouseInput& pointer, ScriptObjects& scripts, Vm& vm,
                  core::MovieContext& stage);

    // The focused object, or null (none, or it left the stage).
    [[nodiscard]] StageObject* focus();
    // Moves the focus to `object` (null: nowhere); see above. False when
    // it cannot take the focus.
    bool setFocus(StageObject* object, FocusBy by);
    // The focused text field whose selection Selection reads and sets;
    // null while its focus events run.
    [[nodiscard]] core::EditTextObject* selectingField();
    // Whether the focus is shown: see above.
    [[nodiscard]] bool shown() const { return m_shown; }
    // The object the pointer is over follows the focus a script moved, now
    // that its script has run. Each entry into the movie (input, a frame)
    // calls it first.
    void showScriptsFocus();
    // The frame drawn round the focus follows it.
    void showRectangle();
    // What of the pointer ends the focus shown: in a movie of SWF 8 or
    // before, the pointer moving and its primary or secondary button going
    // down or up; from SWF 9 on, only the primary button going down. The
    // middle button never does.
    enum class PointerAct { Move, PrimaryDown, PrimaryUp, Secondary };
    void pointerActed(PointerAct act);
    // The primary button went down over `target` (null: nothing that takes
    // the pointer).
    void pointerPressed(core::DisplayObject* target);
    // The object has left its display list, or a script hid it.
    void objectWithdrawn(const core::DisplayObject& object);
    // The player's window lost the system's focus.
    void windowDeactivated();

    // A key went down or up: the focused object's onKeyDown or onKeyUp,
    // before the key's listeners.
    void keyGoingDown(int keyCode);
    void keyGoingUp(int keyCode);
    // After the key's listeners and key press actions (`consumed` when one
    // took the key): Tab moves the focus, Enter and Space press the focused
    // button.
    void keyPressed(int keyCode, bool shift, bool consumed);

    // The main timeline's object, where paths start.
    [[nodiscard]] StageObject* stageRoot();
    // The objects Tab visits, in order.
    [[nodiscard]] std::vector<StageObject*> tabOrder();
    void markRoots(Tracer& tracer) const;
    // The display object behind a script object, or null once it is gone.
    [[nodiscard]] static core::DisplayObject* displayObject(StageObject* object);

private:
    // Moves the focus from `old` to `object`, which differ, with the
    // events of the change.
    void moveFocus(StageObject* old, StageObject* object, FocusBy by);
    // Whether a script may give it the focus: see above.
    [[nodiscard]] bool canTakeFocus(StageObject* object);
    // A text field focused by a script or Tab has all its text selected.
    static void selectAll(StageObject* object);
    void collectTabbable(core::DisplayObject& object, std::vector<StageObject*>& into);
    void navigate(bool backwards);
    // Whether the frame may be drawn round the object: its _focusrect, or
    // the player's where it has none.
    [[nodiscard]] bool allowsRectangle(StageObject* object);
    // The frame to show, in the main timeline's pixels.
    [[nodiscard]] std::optional<std::array<double, 4>> rectangle();

    core::MouseTargets& m_buttons;
    core::MouseInput& m_pointer;
    ScriptObjects& m_scripts;
    Vm& m_vm;
    core::MovieContext& m_stage;
    StageObject* m_focus = nullptr;
    // Its display object, to tell when that leaves; compared, never read.
    const core::DisplayObject* m_focusDisplay = nullptr;
    bool m_shown = false;
    // Whether the frame is drawn round the focus shown: its _focusrect is
    // read when the focus is shown there, and a later change waits for the
    // next time.
    bool m_framed = false;
    // Where scripts moved the focus, in order, for the pointer's object to
    // follow once they have run; null for nothing. `again` for the object
    // that had the focus, shown only where it is no longer the pointer's.
    struct ScriptShown {
        StageObject* object;
        bool again;
    };
    std::vector<ScriptShown> m_scriptsFocus;
};

// The Selection object scripts see. The movie's focus ties itself to it
// once the movie runs; before that Selection answers as if nothing had
// the focus.
class SelectionObject : public Object {
public:
    using Object::Object;
    KeyboardFocus* focus = nullptr;
};

} // namespace vdn::avm1
