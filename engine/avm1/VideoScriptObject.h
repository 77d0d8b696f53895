#pragma once

#include "engine/avm1/LeafStageObject.h"

#include <unordered_map>

namespace vdn::core {
class MovieClip;
class VideoObject;
}

namespace vdn::avm1 {

class Tracer;

// The script object of a placed video (an instance of Video). It keeps the
// video until the video leaves the stage.
class VideoScriptObject : public LeafStageObject {
public:
    VideoScriptObject(Object* prototype, ScriptObjects& scripts, core::VideoObject* video);

    // The video, or null once it left the stage.
    [[nodiscard]] core::VideoObject* video();
    void detach() { m_video = nullptr; }
    [[nodiscard]] core::DisplayObject* displayObject() override;

private:
    core::VideoObject* m_video;
};

// The script objects of a movie's videos: one per video, made on first
// use and let go when the video leaves the stage.
class VideoScriptObjects {
public:
    explicit VideoScriptObjects(ScriptObjects& scripts) : m_scripts(scripts) {}

    [[nodiscard]] VideoScriptObject* objectFor(core::VideoObject& video);
    // The display lists changed: objects of videos that went are let go.
    void check();
    void markRoots(Tracer& tracer) const;

private:
    ScriptObjects& m_scripts;
    std::unordered_map<const core::VideoObject*, VideoScriptObject*> m_objects;
};

} // namespace vdn::avm1
