#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vdn::core {
class DisplayObject;
class MovieClip;
}

namespace vdn::avm1 {

class ClipObject;
class StageObject;
class TextFields;
class Vm;

// What the script objects of display objects (clips, buttons, text fields, videos)
// and the units beside them ask of a running movie's scripts: the script
// object of any display object, made on first use; the levels; and the
// player state a display property or method reaches (the drag, the drop
// target, the fields). The script runner answers; the objects see only
// this, so none of them depends on the runner or on each other.
class ScriptObjects {
public:
    virtual ~ScriptObjects() = default;

    // Null until the movie's first script runs.
    [[nodiscard]] virtual Vm* vm() = 0;
    [[nodiscard]] virtual ClipObject* objectFor(core::MovieClip& clip) = 0;
    // The script object of a clip, button, text field or video; null for what has
    // none (shapes, bitmaps, static text).
    [[nodiscard]] virtual StageObject* scriptObject(core::DisplayObject& object) = 0;
    // _level0's main timeline.
    [[nodiscard]] virtual core::MovieClip* root() const = 0;
    // _root seen from a clip: the main timeline of the clip's level (a movie
    // loaded into a clip sees the level it was loaded into).
    [[nodiscard]] virtual StageObject* rootObject(core::MovieClip* clip) = 0;
    // _levelN, or null where no movie was loaded.
    [[nodiscard]] virtual StageObject* levelObject(int level) = 0;
    // Let go the objects of what left the stage since the last check.
    virtual void checkClips() = 0;
    virtual void checkButtons() = 0;
    // _droptarget: the slash path of the clip under the pointer, below the
    // dragged one; "" over nothing.
    [[nodiscard]] virtual std::string dropTarget(const core::MovieClip& dragged) = 0;
    // startDrag / stopDrag: one clip at a time follows the pointer, within
    // bounds (left, top, right, bottom in its parent's pixels) if given.
    virtual void startDrag(const core::MovieClip& clip, bool lockCenter,
                           std::optional<std::array<double, 4>> bounds) = 0;
    virtual void stopDrag() = 0;
    // Runs one of the clip's onClipEvent handlers now, by the version of the
    // movie that placed it.
    virtual void runClipActions(core::MovieClip& clip, const std::vector<std::uint8_t>& actions) = 0;
    // Runs the DoAction blocks of a frame of the clip now, in their order,
    // each on the clip as its timeline, by the version of its movie
    // (ActionCall). A frame the clip does not have runs nothing; blocks
    // after one that took the clip off the stage do not run.
    virtual void runFrameActions(core::MovieClip& clip, std::int32_t frame) = 0;
    // The script objects, variable bindings and focus of text fields.
    [[nodiscard]] virtual TextFields& textFields() = 0;
};

} // namespace vdn::avm1
