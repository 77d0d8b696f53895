#include "engine/avm1/ScriptRunner.h"

#include "engine/avm1/Builtins.h"

#include "engine/avm1/ButtonDispatch.h"
#include "engine/avm1/ButtonScriptObject.h"
#include "engine/avm1/ClipConstruction.h"
#include "engine/avm1/ClipObject.h"
#include "engine/avm1/SecuritySandbox.h"
#include "engine/avm1/TextFieldObject.h"
#include "engine/avm1/builtins/SoundClass.h"
#include "engine/core/ButtonObject.h"
#include "engine/core/EditTextObject.h"
#include "engine/core/MovieClip.h"
#include "engine/core/VideoObject.h"
#include "engine/core/MovieContext.h"
#include "engine/swf/Movie.h"

#include <algorithm>
#include <variant>

#include <unordered_set>

namespace vdn::avm1 {

namespace {

void collectClips(const core::MovieClip& clip, std::unordered_set<const core::MovieClip*>& live)
{
    live.insert(&clip);
    for (const auto& [depth, object] : clip.displayList()) {
        if (object->kind() == core::DisplayObject::Kind::MovieClip)
            collectClips(static_cast<const core::MovieClip&>(*object), live);
        // The clips a button shows are on the stage too.
        if (object->kind() == core::DisplayObject::Kind::Button)
            for (const auto& [inner, shown] : static_cast<const core::ButtonObject&>(*object).displayList())
                if (shown->kind() == core::DisplayObject::Kind::MovieClip)
                    collectClips(static_cast<const core::MovieClip&>(*shown), live);
    }
}

// The actions of `this.name();`: Push 0, "this"; GetVariable; Push name;
// CallMethod; Pop; End. A missing method makes the call do nothing.
std::vector<std::uint8_t> methodCall(std::string_view name)
{
    std::vector<std::uint8_t> code;
    const auto push = [&code](const std::vector<std::uint8_t>& payload) {
        code.push_back(0x96);
        code.push_back(static_cast<std::uint8_t>(payload.size()));
        code.push_back(static_cast<std::uint8_t>(payload.size() >> 8));
        code.insert(code.end(), payload.begin(), payload.end());
    };
    push({7, 0, 0, 0, 0, 0, 't', 'h', 'i', 's', 0});
    code.push_back(0x1C);
    std::vector<std::uint8_t> method{0};
    method.insert(method.end(), name.begin(), name.end());
    method.push_back(0);
    push(method);
    code.insert(code.end(), {0x52, 0x17, 0x00});
    return code;
}

// The onClipEvent handlers the PlaceObject tag gave a clip, if any.
const swf::ClipActions* placedClipActions(const core::MovieClip& clip)
{
    const core::MovieClip* parent = clip.parent();
    if (!parent || clip.origin() != core::DisplayObject::Origin::Timeline)
        return nullptr;
    const std::vector<swf::Frame>* frames = &parent->frames();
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

ScriptRunner::ScriptRunner(int playerVersion, std::chrono::milliseconds timeout,
                           std::chrono::milliseconds longestTimeout)
    : m_playerVersion(playerVersion)
    , m_timeout(timeout)
    , m_longestTimeout(longestTimeout)
    , m_callOnLoad(methodCall("onLoad"))
    , m_callOnEnterFrame(methodCall("onEnterFrame"))
    , m_callOnUnload(methodCall("onUnload"))
{
}

ScriptRunner::~ScriptRunner() = default;

core::MovieClip* ScriptRunner::root() const { return m_context ? m_context->level(0) : nullptr; }

void ScriptRunner::start(core::MovieClip& clip)
{
    m_context = &clip.context();
    Host& host = *this;
    m_vm = std::make_unique<Vm>(host, m_context->swfVersion(), m_playerVersion);
    m_vm->setLegacyTextDecoder(m_legacyText);
    m_vm->setGuessedTextDecoder(m_guessedText);
    m_vm->services().setPlayer(m_playerServices);
    m_buttons = std::make_unique<ButtonDispatch>(*this, *m_vm, *m_context);
    m_context->setShapeHitTest(m_shapeHitTest);
    m_context->setVideoDecoding(m_videoDecoding);
    ScriptLimits limits;
    limits.timeout = m_timeout;
    if (const auto& own = m_context->definition().scriptLimits) {
        limits.maximumRecursionDepth = own->maxRecursionDepth;
        limits.timeout = std::min<std::chrono::milliseconds>(std::chrono::seconds(own->scriptTimeoutSeconds),
                                                             m_longestTimeout);
    }
    m_vm->setScriptLimits(limits);
    m_vm->setFrameOpen(m_openFrames > 0);
    const auto& attributes = m_context->definition().fileAttributes;
    defineSandboxType(*m_vm, core::sandboxOf(m_playerServices.movieUrl, attributes && attributes->useNetwork));
    connectSounds(*m_vm, *m_context);
    const swf::Rect& frame = m_context->definition().header.frameSize;
    m_vm->input().stageWidth = frame.width().pixels();
    m_vm->input().stageHeight = frame.height().pixels();
    m_vm->input().viewWidth = m_viewWidth;
    m_vm->input().viewHeight = m_viewHeight;
}

void ScriptRunner::setViewSize(double width, double height)
{
    m_viewWidth = width;
    m_viewHeight = height;
    if (!m_vm)
        return;
    const PlayerInput& input = m_vm->input();
    m_vm->runGuarded("onResize", [&] { resizeStage(*m_vm, width, height, input.stageWidth, input.stageHeight); });
}

ActionBlockPtr ScriptRunner::blockFor(std::span<const std::uint8_t> actions, int swfVersion)
{
    // The bytes belong to a movie definition; functions defined in them keep
    // the copy alive. A loaded movie's definition goes with its clip, and
    // another's bytes may take its place: the bytes decide, not the address.
    auto& block = m_blocks[actions.data()];
    if (!block || !std::equal(block->bytes.begin(), block->bytes.end(), actions.begin(), actions.end())) {
        auto made = std::make_shared<ActionBlock>();
        made->bytes.assign(actions.begin(), actions.end());
        made->swfVersion = swfVersion;
        block = std::move(made);
    }
    return block;
}

ScriptRunner::Frame::Frame(ScriptRunner& runner) : m_runner(runner)
{
    if (m_runner.m_openFrames++ == 0 && m_runner.m_vm)
        m_runner.m_vm->setFrameOpen(true);
}

ScriptRunner::Frame::~Frame()
{
    if (--m_runner.m_openFrames == 0 && m_runner.m_vm)
        m_runner.m_vm->setFrameOpen(false);
}

void ScriptRunner::runActions(core::MovieClip& clip, std::span<const std::uint8_t> actions, int swfVersion)
{
    if (!m_vm)
        start(clip);
    m_vm->runActions(blockFor(actions, swfVersion), objectFor(clip));
}

void ScriptRunner::runFrameActions(core::MovieClip& clip, std::int32_t frame)
{
    if (frame < 0 || frame >= clip.framesLoaded())
        return;
    if (!m_vm)
        start(clip);
    // The blocks are copied first: the actions may unload the movie the
    // frame belongs to.
    std::vector<ActionBlockPtr> blocks;
    const int version = clip.movie().header.version;
    for (const swf::ControlTag& tag : clip.frames()[static_cast<std::size_t>(frame)].tags)
        if (const auto* action = std::get_if<swf::DoAction>(&tag))
            blocks.push_back(blockFor(action->actions, version));
    ClipObject* object = objectFor(clip);
    for (const ActionBlockPtr& block : blocks) {
        if (!object->isOnStage())
            return;
        m_vm->runActions(block, object);
    }
}

void ScriptRunner::advanceClock(core::MovieClip& root, double milliseconds)
{
    if (!m_vm)
        start(root);
    m_clockMs += milliseconds;
    deliverUntilSettled();
    if (m_context)
        m_loads.firstFramesDue(*m_vm, *m_context);
    dispatchSoundEvents(*m_vm);
    m_vm->runTimers();
    m_textFields.updateBindings(*m_vm);
    m_buttons->frameDone();
    m_vm->collectGarbageIfDue();
}

// Flash Player answers a load whose answer is at hand (a local file, a
// refused or unreachable URL) once the frame's scripts are done, and the
// events queued for script objects (a FileReference's onSelect, onOpen,
// onIOError; a LocalConnection's call) go out then as well. What their
// handlers ask in turn (another load, another upload) is answered as soon
// as they are done, so a chain of such loads and events runs out within the
// one frame. This comes before the clock's scripts: what onLoadInit (which
// follows a loaded movie's first frame) and the timers ask for, loads and
// events alike, is answered after the next frame's scripts, the same way.
// The rounds are bounded: a movie whose every answer asks for another goes
// on next frame.
void ScriptRunner::deliverUntilSettled()
{
    constexpr int MaximumRounds = 64;
    core::ResourceLoader* loader = m_loads.loader();
    for (int round = 0; round < MaximumRounds; ++round) {
        const bool answered = loader && loader->answerReady();
        const bool told = m_vm->services().deliverQueuedEvents(*m_vm);
        if (!answered && !told)
            return;
    }
}

void ScriptRunner::fieldPlaced(core::EditTextObject& field)
{
    if (!field.parent())
        return;
    if (!m_vm)
        start(field.parent()->root());
    m_textFields.bind(*m_vm, field);
}

void ScriptRunner::clipPlaced(core::MovieClip& clip)
{
    if (!m_vm)
        start(clip);
    if (!clip.clipActions())
        clip.setClipActions(placedClipActions(clip));
    queueClipEvent(clip, swf::ClipEvent::Load, m_callOnLoad);
}

void ScriptRunner::constructClip(core::MovieClip& clip)
{
    if (!m_vm)
        start(clip);
    ClipObject* object = objectFor(clip);
    // It runs by the rules of the clip's movie, as its handlers do.
    const int version = m_vm->enterVersion(clip.movie().header.version);
    m_vm->runGuarded("construction",
                     [&] { avm1::constructClip(*m_vm, *this, *object, classOfPlacedSymbol(*m_vm, clip), {}); });
    m_vm->enterVersion(version);
}

void ScriptRunner::runClipActions(core::MovieClip& clip, const std::vector<std::uint8_t>& actions)
{
    runActions(clip, actions, clip.movie().header.version);
}

void ScriptRunner::beatStarting(core::MovieClip& clip)
{
    if (!m_vm)
        start(clip);
    queueClipEvent(clip, swf::ClipEvent::EnterFrame, m_callOnEnterFrame);
}

bool ScriptRunner::clipUnloading(core::MovieClip& clip)
{
    if (!m_vm || clip.unloading())
        return false;
    bool queued = false;
    if (const swf::ClipActions* actions = clip.clipActions())
        for (const swf::ClipActionRecord& record : actions->records)
            if (record.events & swf::ClipEvent::Unload) {
                clip.context().queueActions(clip, record.actions);
                queued = true;
            }
    if (clipHasMethod(clip, "onUnload")) {
        clip.context().queueActions(clip, m_callOnUnload);
        queued = true;
    }
    for (const auto& [depth, object] : clip.displayList())
        if (object->kind() == core::DisplayObject::Kind::MovieClip)
            queued = clipUnloading(static_cast<core::MovieClip&>(*object)) || queued;
    return queued;
}

void ScriptRunner::objectWithdrawn(const core::DisplayObject& object)
{
    if (m_vm && m_buttons)
        m_buttons->objectWithdrawn(object);
}

bool ScriptRunner::clipHasMethod(const core::MovieClip& clip, std::string_view name) const
{
    const auto found = m_objects.find(&clip);
    if (found == m_objects.end())
        return false;
    for (Object* object = found->second; object; object = object->prototype()) {
        const Property* property = object->findOwn(name, m_vm->caseSensitive());
        if (property && !property->removed)
            return property->isAccessor() || property->value.objectOrNull();
    }
    return false;
}

void ScriptRunner::queueClipEvent(core::MovieClip& clip, std::uint32_t event, const std::vector<std::uint8_t>& method)
{
    if (const swf::ClipActions* actions = clip.clipActions())
        for (const swf::ClipActionRecord& record : actions->records)
            if (record.events & event)
                clip.context().queueActions(clip, record.actions);
    clip.context().queueActions(clip, method);
}

StageObject* ScriptRunner::rootObject(core::MovieClip* clip)
{
    return clip ? objectFor(clip->root()) : nullptr;
}

StageObject* ScriptRunner::scriptObject(core::DisplayObject& object)
{
    switch (object.kind()) {
    case core::DisplayObject::Kind::MovieClip:
        return objectFor(static_cast<core::MovieClip&>(object));
    case core::DisplayObject::Kind::Button:
        return m_buttons ? m_buttons->objectFor(static_cast<core::ButtonObject&>(object)) : nullptr;
    case core::DisplayObject::Kind::EditText:
        return m_textFields.objectFor(static_cast<core::EditTextObject&>(object));
    case core::DisplayObject::Kind::Video:
        return m_videos.objectFor(static_cast<core::VideoObject&>(object));
    default:
        return nullptr;
    }
}

void ScriptRunner::checkButtons()
{
    if (m_buttons)
        m_buttons->checkButtons();
}

std::string ScriptRunner::dropTarget(const core::MovieClip& dragged)
{
    return m_buttons ? m_buttons->dropTarget(dragged) : std::string();
}

StageObject* ScriptRunner::levelObject(int level)
{
    core::MovieClip* clip = m_context ? m_context->level(level) : nullptr;
    return clip ? objectFor(*clip) : nullptr;
}

ClipObject* ScriptRunner::objectFor(core::MovieClip& clip)
{
    checkClips();
    auto& object = m_objects[&clip];
    if (!object)
        object = m_vm->heap().make<ClipObject>(m_vm->realmOf(clip.movie().header.version).prototypes.movieClip,
                                               *this, &clip);
    return object;
}

void ScriptRunner::checkClips()
{
    // Objects leave the stage only through the context's retire, so the
    // clips are walked again only when something left since the last walk.
    if (!m_context || m_context->removals() == m_checkedRemovals)
        return;
    m_checkedRemovals = m_context->removals();
    std::unordered_set<const core::MovieClip*> live;
    for (const auto& [number, level] : m_context->levels())
        collectClips(*level, live);
    for (auto it = m_objects.begin(); it != m_objects.end();) {
        if (live.count(it->first)) {
            ++it;
        } else {
            it->second->detach();
            it = m_objects.erase(it);
        }
    }
    m_textFields.check();
    m_videos.check();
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

void ScriptRunner::startDrag(const core::MovieClip& clip, bool lockCenter,
                             std::optional<std::array<double, 4>> bounds)
{
    const auto found = m_objects.find(&clip);
    if (found == m_objects.end())
        m_drag.stop();
    else
        m_drag.start(*found->second, lockCenter, bounds);
}

void ScriptRunner::markRoots(Tracer& tracer)
{
    m_loads.markRoots(tracer);
    m_textFields.markRoots(tracer);
    m_videos.markRoots(tracer);
    m_drag.markRoots(tracer);
    for (const auto& [clip, object] : m_objects)
        tracer.mark(object);
    if (m_buttons)
        m_buttons->markRoots(tracer);
}

} // namespace vdn::avm1
