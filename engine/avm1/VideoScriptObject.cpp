/*
 * Pairs placed videos with their script objects, in a map keyed by the video's address. A lookup
 * has the clips checked first, then finds or makes the object. The sweep gathers the videos
 * reachable from the root's levels through nested clips, and drops the pairs of the others.
 */
#include "engine/avm1/VideoScriptObject.h"

#include "engine/avm1/Heap.h"
#include "engine/avm1/ScriptObjects.h"
#include "engine/avm1/Vm.h"
#include "engine/core/MovieClip.h"
#include "engine/core/MovieContext.h"
#include "engine/core/VideoObject.h"

#include <unordered_set>

namespace vdn::avm1 {

namespace {

void collectVideos(const core::MovieClip& clip, std::unordered_set<const core::VideoObject*>& videos)
{
    for (const auto& [depth, object] : clip.displayList()) {
        if (object->kind() == core::DisplayObject::Kind::Video)
            videos.insert(static_cast<const core::VideoObject*>(object.get()));
        else if (object->kind() == core::DisplayObject::Kind::MovieClip)
            collectVideos(static_cast<const core::MovieClip&>(*object), videos);
    }
}

} // namespace

VideoScriptObject::VideoScriptObject(Object* prototype, ScriptObjects& scripts, core::VideoObject* video)
    : LeafStageObject(prototype, video->placement().name, scripts), m_video(video)
{
}

core::VideoObject* VideoScriptObject::video()
{
    scripts().checkClips();
    return m_video;
}

core::DisplayObject* VideoScriptObject::displayObject()
{
    return video();
}

VideoScriptObject* VideoScriptObjects::objectFor(core::VideoObject& video)
{
    m_scripts.checkClips();
    auto& object = m_objects[&video];
    if (!object) {
        Vm& vm = *m_scripts.vm();
        // The parent clip's movie picks the set of built-ins: a video in a SWF 6 movie takes its
        // prototype from the older set even while SWF 8 code runs.
        const int version = video.parent() ? video.parent()->movie().header.version : vm.swfVersion();
        object = vm.heap().make<VideoScriptObject>(vm.displayPrototype(version, "Video"), m_scripts, &video);
    }
    return object;
}

void VideoScriptObjects::check()
{
    std::unordered_set<const core::VideoObject*> live;
    // Without a root, `live` stays empty and every object is detached.
    if (core::MovieClip* root = m_scripts.root())
        for (const auto& [number, level] : root->context().levels())
            collectVideos(*level, live);
    for (auto it = m_objects.begin(); it != m_objects.end();) {
        if (live.contains(it->first)) {
            ++it;
        } else {
            // Scripts may still hold the object, so its pointer is cleared before the entry goes.
            it->second->detach();
            it = m_objects.erase(it);
        }
    }
}

void VideoScriptObjects::markRoots(Tracer& tracer) const
{
    // The map holds plain pointers, so an unmarked object would be freed under it.
    for (const auto& [video, object] : m_objects)
        tracer.mark(object);
}

} // namespace vdn::avm1
