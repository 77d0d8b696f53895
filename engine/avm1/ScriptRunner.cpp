#include "engine/avm1/ScriptRunner.h"

#include "engine/avm1/ClipObject.h"
#include "engine/core/MovieClip.h"
#include "engine/core/MovieContext.h"
#include "engine/swf/Movie.h"

#include <variant>

#include <unordered_set>

namespace vdn::avm1 {

namespace {

void collectClips(const core::MovieClip& clip, std::unordered_set<const core::MovieClip*>& live)
{
    live.insert(&clip);
    for (const auto& [depth, object] : clip.displayList())
        if (object->kind() == core::DisplayObject::Kind::MovieClip)
            collectClips(static_cast<const core::MovieClip&>(*object), live);
}

// The clips in the order their events run: children before their parent,
// the newest (highest depth) first, as the timelines step.
void eventOrder(core::MovieClip& clip, std::vector<core::MovieClip*>& out)
{
    const auto& list = clip.displayList();
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if (it->second->kind() == core::DisplayObject::Kind::MovieClip)
            eventOrder(static_cast<core::MovieClip&>(*it->second), out);
    out.push_back(&clip);
}

// The onClipEvent handlers the PlaceObject tag gave a clip, if any.
const swf::ClipActions* clipActionsOf(const core::MovieClip& clip)
{
    const core::MovieClip* parent = clip.parent();
    if (!parent)
        return nullptr;
    const swf::MovieDefinition& movie = clip.context().definition();
    const std::vector<swf::Frame>* frames = &movie.frames;
    if (parent->parent()) {
        const swf::Character* character = movie.character(parent->placement().characterId);
        const auto* sprite = character ? std::get_if<swf::Sprite>(character) : nullptr;
        if (!sprite)
            return nullptr;
        frames = &sprite->frames;
    }
    const auto frame = static_cast<std::size_t>(clip.placement().placedFrame);
    if (frame >= frames->size())
        return nullptr;
    for (const swf::ControlTag& tag : (*frames)[frame].tags) {
        const auto* place = std::get_if<swf::PlaceObject>(&tag);
        if (place && place->depth == clip.depth() && place->clipActions)
            return &*place->clipActions;
    }
    return nullptr;
}

} // namespace

ScriptRunner::ScriptRunner(int playerVersion, std::chrono::milliseconds timeout)
    : m_playerVersion(playerVersion), m_timeout(timeout)
{
}

ScriptRunner::~ScriptRunner() = default;

void ScriptRunner::start(core::MovieClip& clip)
{
    m_root = &clip.root();
    m_context = &clip.context();
    Host& host = *this;
    m_vm = std::make_unique<Vm>(host, m_context->swfVersion(), m_playerVersion);
    ScriptLimits limits;
    limits.timeout = m_timeout;
    if (const auto& own = m_context->definition().scriptLimits) {
        limits.maximumRecursionDepth = own->maxRecursionDepth;
        limits.timeout = std::chrono::seconds(own->scriptTimeoutSeconds);
    }
    m_vm->setScriptLimits(limits);
}

ActionBlockPtr ScriptRunner::blockFor(std::span<const std::uint8_t> actions)
{
    // The bytes belong to the movie definition, which outlives the runner's
    // use of them; functions defined in them keep the copy alive.
    auto& block = m_blocks[actions.data()];
    if (!block || block->bytes.size() != actions.size()) {
        auto made = std::make_shared<ActionBlock>();
        made->bytes.assign(actions.begin(), actions.end());
        made->swfVersion = m_context->swfVersion();
        block = std::move(made);
    }
    return block;
}

void ScriptRunner::runActions(core::MovieClip& clip, std::span<const std::uint8_t> actions)
{
    if (!m_vm)
        start(clip);
    m_displayDirty = true;
    m_vm->runActions(blockFor(actions), objectFor(clip));
}

void ScriptRunner::advanceClock(core::MovieClip& root, double milliseconds)
{
    if (!m_vm)
        start(root);
    m_clockMs += milliseconds;
    m_displayDirty = true;
    dispatchFrameEvents();
    m_vm->runTimers();
    m_vm->collectGarbageIfDue();
}

// FIXME: the core runs no hook when it places or removes a clip or starts a
// frame, so the events run once the frame is over: a new clip's load, the
// others' enterFrame. Flash Player runs load at placement and
// enterFrame before the frame's actions.
void ScriptRunner::dispatchFrameEvents()
{
    std::vector<core::MovieClip*> clips;
    eventOrder(*m_root, clips);
    std::unordered_set<const core::MovieClip*> live(clips.begin(), clips.end());
    std::erase_if(m_loaded, [&live](const core::MovieClip* clip) { return !live.count(clip); });
    for (core::MovieClip* clip : clips) {
        if (m_loaded.insert(clip).second)
            runClipEvent(*clip, swf::ClipEvent::Load, "onLoad");
        else
            runClipEvent(*clip, swf::ClipEvent::EnterFrame, "onEnterFrame");
    }
}

void ScriptRunner::runClipEvent(core::MovieClip& clip, std::uint32_t event, std::string_view handler)
{
    if (const swf::ClipActions* actions = clipActionsOf(clip)) {
        for (const swf::ClipActionRecord& record : actions->records) {
            if (record.events & event) {
                m_displayDirty = true;
                m_vm->runActions(blockFor(record.actions), objectFor(clip));
            }
        }
    }
    m_displayDirty = true;
    m_vm->runHandler(objectFor(clip), handler);
    // A goto in a handler queues the frame's actions; they run now.
    clip.context().runQueuedActions();
}

ClipObject* ScriptRunner::objectFor(core::MovieClip& clip)
{
    checkClips();
    auto& object = m_objects[&clip];
    if (!object)
        object = m_vm->heap().make<ClipObject>(m_vm->prototypes().movieClip, *this, &clip);
    return object;
}

void ScriptRunner::checkClips()
{
    if (!m_displayDirty || !m_root)
        return;
    m_displayDirty = false;
    std::unordered_set<const core::MovieClip*> live;
    collectClips(*m_root, live);
    for (auto it = m_objects.begin(); it != m_objects.end();) {
        if (live.count(it->first)) {
            ++it;
        } else {
            it->second->detach();
            it = m_objects.erase(it);
        }
    }
}

void ScriptRunner::trace(std::string_view line)
{
    if (m_context)
        m_context->trace(line);
}

void ScriptRunner::diagnostic(std::string_view message)
{
    if (m_context)
        m_context->reportOnce(std::string(message));
}

void ScriptRunner::requestUrl(const UrlRequest& request)
{
    if (m_urlHandler)
        m_urlHandler(request);
}

void ScriptRunner::fscommand(std::string_view command, std::string_view arguments)
{
    if (m_fsCommandHandler)
        m_fsCommandHandler(command, arguments);
}

void ScriptRunner::markRoots(Tracer& tracer)
{
    for (const auto& [clip, object] : m_objects)
        tracer.mark(object);
}

} // namespace vdn::avm1
