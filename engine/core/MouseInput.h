#pragma once

#include "engine/core/ButtonObject.h"

#include <cstdint>

namespace vdn::core {

class MovieContext;

class ShapeHitTest;

// What a button, or a clip acting as one, hears of the pointer, as Flash
// Player 8 names the transitions.
enum class ButtonEvent : std::uint8_t { RollOver, RollOut, Press, Release, ReleaseOutside, DragOver, DragOut };

// What the scripts decide about the objects under the pointer. The VM's
// side implements it; the core only tracks the pointer.
class MouseTargets {
public:
    virtual ~MouseTargets() = default;
    // An enabled button, or an enabled clip with button handlers (onPress,
    // on(release), ...): the pointer stops at it and does not reach inside.
    // A selectable text field, which a press gives the keyboard focus to.
    [[nodiscard]] virtual bool wantsMouse(const DisplayObject& object) = 0;
    // The object a script made a clip's hit area, or null for its own shapes.
    [[nodiscard]] virtual const DisplayObject* hitArea(const DisplayObject& object) = 0;
    // A menu item (trackAsMenu): a press that began on another object
    // moves to it when the pointer does.
    [[nodiscard]] virtual bool tracksAsMenu(const DisplayObject& object) = 0;
    // Whether it would want the mouse were it enabled: a button, or a clip
    // with button handlers, that a script disabled.
    [[nodiscard]] virtual bool disabled(const DisplayObject& object) = 0;
    // Whether the pointer shows a hand over it (useHandCursor).
    [[nodiscard]] virtual bool showsHand(const DisplayObject& object) = 0;
    // Queues the object's handlers for the event; the button's new state is
    // already set.
    virtual void buttonEvent(DisplayObject& object, ButtonEvent event) = 0;
};

// The pointer over one movie's stage and the state machine of the buttons
// under it. The button pressed and the object under the pointer are
// remembered between calls; one that left the stage is forgotten without
// an event. Positions are stage pixels.
//
// Not held: the topmost object that wants the mouse gets rollOver, and
// rollOut when the pointer leaves it. Held over one: press; moving off and
// back gives dragOut and dragOver; letting go gives release over it or
// releaseOutside elsewhere, after which whatever is under the pointer gets
// its rollOver. A press that starts over nothing reaches nothing until the
// button is let go. A held press, wherever it began, moves to a menu item
// (trackAsMenu) the pointer comes to, which hears dragOver, and release
// when let go there.
//
// What lies under the pointer is looked at again when the pointer moves to
// another place, is pressed or let go, and after each frame (a clip that
// moved, hid or showed itself). An object hidden under the pointer rolls
// out (or, held, drags out and is released outside). A disabled object
// hears nothing: one the pointer was over stays its object, silently,
// until the pointer leaves it, and the pointer comes to no disabled one.
// The keyboard showing the focus makes the focused object the pointer's
// (see highlight), until the pointer moves to another place.
class MouseInput {
public:
    // Shapes are tested through the movie's ShapeHitTest when it has one.
    // Over every level of the running movie, the highest first.
    MouseInput(MovieContext& stage, MouseTargets& targets);

    // False when the pointer was there already: nothing is looked at again.
    bool moveTo(double x, double y);
    // The keyboard shows the focus on `object` (null: on nothing) as the
    // pointer would: the object the pointer was over rolls out, even when
    // it is `object`, and `object` rolls over. An object that draws nothing
    // (a button without a hit state, a clip with nothing in it) has no place
    // to hold the pointer: it rolls out again at once.
    void highlight(DisplayObject* object);
    void press();
    void release();
    // The display may have changed under a pointer that stayed: a frame
    // went by, or a script moved or hid something.
    void recheck();
    // The object the pointer is over, or the keyboard shows; null for none.
    [[nodiscard]] const DisplayObject* hovered() const { return m_hovered.object; }
    // The topmost object under the pointer that wants the mouse, or null.
    [[nodiscard]] DisplayObject* pick() const;
    // Whether the object is in some level's display lists.
    [[nodiscard]] bool onStage(const DisplayObject* object) const;
    [[nodiscard]] bool showsHand();
    [[nodiscard]] bool isDown() const { return m_down; }

private:
    void track(DisplayObject* underPointer);
    void send(DisplayObject& object, ButtonEvent event);
    // Drops the remembered objects that are no longer on the stage.
    void forgetRemoved();
    // `withDisabled`: a disabled object counts as one that wants the mouse.
    [[nodiscard]] DisplayObject* pick(bool withDisabled) const;
    [[nodiscard]] DisplayObject* pickIn(DisplayObject& object, double x, double y, bool withDisabled) const;
    [[nodiscard]] bool ownHit(DisplayObject& object, double x, double y) const;
    [[nodiscard]] ShapeHitTest* shapes() const;

    MovieContext& m_stage;
    MouseTargets& m_targets;
    double m_x = -1e9; // twips of the stage
    double m_y = -1e9;
    bool m_down = false;
    // The keyboard's highlight holds the object under the pointer.
    bool m_highlighted = false;
    // An object the timeline took away and placed again (a loop back to the
    // frame that places it) is the same button to the pointer, as in Flash
    // Player: found again by its parent, depth and character.
    struct Tracked {
        DisplayObject* object = nullptr;
        const MovieClip* parent = nullptr;
        std::int32_t depth = 0;
        std::uint16_t characterId = 0;
        DisplayObject::Kind kind = DisplayObject::Kind::Button;

        void set(DisplayObject* to);
    };
    void refind(Tracked& tracked, ButtonObject::State state) const;

    Tracked m_hovered;
    Tracked m_pressed;
};

} // namespace vdn::core
