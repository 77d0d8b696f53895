#include "engine/avm1/ScriptRunner.h"

#include "engine/avm1/ClipObject.h"
#include "engine/core/MovieClip.h"
#include "engine/core/MovieContext.h"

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

void ScriptRunner::advanceClock(double milliseconds)
{
    if (!m_vm)
        return;
    m_clockMs += milliseconds;
    m_displayDirty = true;
    m_vm->runTimers();
    m_vm->collectGarbageIfDue();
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
