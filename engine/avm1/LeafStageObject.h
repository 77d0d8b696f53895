#pragma once

#include "engine/avm1/StageObject.h"
#include "engine/core/DisplayObject.h"

namespace vdn::core {
class MovieClip;
}

namespace vdn::avm1 {

class ScriptObjects;

// The script object of a display object that has no timeline and holds no
// children: a button, a text field, a video. The frame and clip operations
// do nothing, as Flash Player ignores them on these kinds; depth, removal
// and swapping work on the object's place in its parent's display list.
class LeafStageObject : public StageObject {
public:
    LeafStageObject(Object* prototype, std::string instanceName, ScriptObjects& scripts);

    [[nodiscard]] ScriptObjects& scripts() const { return m_scripts; }

    [[nodiscard]] bool isMovieClip() const override { return false; }
    [[nodiscard]] bool isOnStage() const override;
    [[nodiscard]] StageObject* parentObject() override;
    [[nodiscard]] StageObject* childByName(std::string_view, bool) override { return nullptr; }
    [[nodiscard]] StageObject* rootObject() override;
    [[nodiscard]] StageObject* levelObject(int level) override;

    void gotoFrame(std::int32_t, bool) override {}
    void gotoLabel(std::string_view, bool) override {}
    void play() override {}
    void stop() override {}
    void nextFrame() override {}
    void previousFrame() override {}
    [[nodiscard]] std::int32_t framesLoaded() override { return 0; }
    [[nodiscard]] bool frameLoaded(std::int32_t) override { return false; }
    [[nodiscard]] std::optional<std::int32_t> frameOfLabel(std::string_view) override { return std::nullopt; }
    void callFrame(std::int32_t) override {}
    [[nodiscard]] std::int32_t depth() override;
    StageObject* attachClip(std::optional<std::string_view>, std::string_view, std::int32_t) override
    {
        return nullptr;
    }
    StageObject* duplicate(std::string_view, std::int32_t) override { return nullptr; }
    // As for clips: only what sits at the depths scripts use goes, short of
    // the deepest ones the player keeps for itself.
    void removeFromStage() override;
    void swapDepths(std::int32_t depth) override;
    [[nodiscard]] std::int32_t nextHighestDepth() override { return 0; }
    [[nodiscard]] StageObject* instanceAtDepth(std::int32_t) override { return nullptr; }
    void startDrag(bool, std::optional<std::array<double, 4>>) override {}
    void stopDrag() override {}

private:
    ScriptObjects& m_scripts;
};

} // namespace vdn::avm1
