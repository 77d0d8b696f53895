#pragma once

#include "engine/avm1/StageObject.h"
#include "engine/core/MovieClip.h"
#include "engine/core/Placement.h"

#include <cstdint>
#include <string>

namespace vdn::core {
class Drawing;
class MovieClip;
class MovieContext;
}

namespace vdn::avm1 {

class ScriptObjects;

// The parent scripts see for a display object: in a movie of SWF 6 or
// later, where buttons are objects, the button whose state shows it (the
// clips in a button's states are _level0.button.instance2), else the clip
// that holds it.
[[nodiscard]] StageObject* parentSeen(ScriptObjects& scripts, core::DisplayObject& object);

// The child of `list` a name reaches. Of the children so named, a clip
// comes first, then a text field, a video, a button, and last a shape,
// which has no script object: its name reaches `holder`, the object it is
// in. Among the same kind the lowest depth wins. From SWF 7 on the name
// must match exactly, before in any letter case. One pass, as every
// variable read through a timeline looks here.
[[nodiscard]] StageObject* childNamed(ScriptObjects& scripts, StageObject* holder,
                                      const core::MovieClip::DisplayList& list, std::string_view name,
                                      bool caseSensitive);

// The script object of one of the core's movie clips. It keeps the clip's
// path as well as the clip: a clip the timeline removed and placed again
// under the same name is found again, as Flash Player's references do.
class ClipObject : public StageObject {
public:
    ClipObject(Object* prototype, ScriptObjects& scripts, core::MovieClip* clip);

    // The clip, or null once it left the stage and nothing took its place.
    [[nodiscard]] core::MovieClip* clip();
    // Called by the runner when the clip went away.
    void detach();
    [[nodiscard]] const core::MovieClip* identity() const { return m_clip; }
    // With the clip, while it is there: a loop making clips makes them as
    // fast as their objects.
    [[nodiscard]] std::size_t footprint() const override;
    [[nodiscard]] ScriptObjects& scripts() const { return m_scripts; }

    [[nodiscard]] bool isMovieClip() const override { return true; }
    [[nodiscard]] bool isOnStage() const override;
    [[nodiscard]] Object* answeringObject() override;
    [[nodiscard]] StageObject* parentObject() override;
    [[nodiscard]] StageObject* childByName(std::string_view name, bool caseSensitive) override;
    [[nodiscard]] StageObject* rootObject() override;
    [[nodiscard]] StageObject* levelObject(int level) override;

    [[nodiscard]] core::DisplayObject* displayObject() override;

    void gotoFrame(std::int32_t frame, bool andPlay) override;
    void gotoLabel(std::string_view label, bool andPlay) override;
    void play() override;
    void stop() override;
    void nextFrame() override;
    void previousFrame() override;
    [[nodiscard]] std::int32_t framesLoaded() override;
    [[nodiscard]] bool frameLoaded(std::int32_t frame) override;
    [[nodiscard]] std::optional<std::int32_t> frameOfLabel(std::string_view label) override;
    void callFrame(std::int32_t frame) override;
    [[nodiscard]] std::int32_t depth() override;
    StageObject* attachClip(std::optional<std::string_view> exportName, std::string_view name,
                            std::int32_t depth) override;
    StageObject* duplicate(std::string_view newName, std::int32_t depth) override;
    void removeFromStage() override;
    void swapDepths(std::int32_t depth) override;
    [[nodiscard]] std::int32_t nextHighestDepth() override;
    [[nodiscard]] StageObject* instanceAtDepth(std::int32_t depth) override;
    void startDrag(bool lockCenter, std::optional<std::array<double, 4>> bounds) override;
    void stopDrag() override;

    [[nodiscard]] bool locksRoot() override;

protected:
    // _lockroot: false until written, then the truth of what was written,
    // by the rules of the code that wrote it.
    bool lookupExtra(Vm& vm, std::string_view name, Value& out) override;
    bool assignExtra(Vm& vm, std::string_view name, const Value& value) override;
    [[nodiscard]] Value timelineProperty(Vm& vm, DisplayProperty property) override;
    // for..in visits the named children that scripts can reach, the highest
    // depth first, after the clip's own properties.
    void extraNames(Vm& vm, std::vector<std::string>& names) override;

private:
    StageObject* place(core::MovieClip& parent, std::optional<std::uint16_t> spriteId, std::int64_t depth,
                       core::Placement placement, const swf::ClipActions* clipActions = nullptr,
                       const core::Drawing* drawing = nullptr);

    ScriptObjects& m_scripts;
    core::MovieClip* m_clip;
    // The context's count of removals when the clip was last found on the
    // stage: while it stays, nothing has left and the clip is there still,
    // so a timeline variable's read asks no one.
    const core::MovieContext& m_context;
    std::uint64_t m_removalsSeen;
    // Where the clip was when its object was made: its level and its path
    // of names below it. A reference to a clip that left the stage answers
    // through the clip now at that path, even when a rename since gave the
    // old clip another name.
    int m_level;
    std::string m_path;
};

} // namespace vdn::avm1
