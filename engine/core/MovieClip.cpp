#include "engine/core/MovieClip.h"

#include "engine/core/BitmapObject.h"
#include "engine/core/VideoObject.h"
#include "engine/core/ButtonObject.h"
#include "engine/core/EditTextObject.h"
#include "engine/core/InstanceName.h"
#include "engine/core/MovieContext.h"
#include "engine/core/ShapeObject.h"
#include "engine/core/TextObjects.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <optional>
#include <string>

namespace vdn::core {

namespace {

const swf::Frame& emptyFrame()
{
    static const swf::Frame frame;
    return frame;
}

// The first depth at or below `depth` that holds nothing, if any is left.
std::optional<std::int32_t> freeDepthAtOrBelow(const MovieClip::DisplayList& list, std::int32_t depth)
{
    for (auto at = std::make_reverse_iterator(list.upper_bound(depth)); at != list.rend() && at->first == depth;
         ++at) {
        if (depth == std::numeric_limits<std::int32_t>::min())
            return std::nullopt;
        --depth;
    }
    return depth;
}

} // namespace

const swf::MovieDefinition& MovieClip::movie() const { return *m_movie; }

void MovieClip::setLoadedMovie(std::shared_ptr<const swf::MovieDefinition> movie)
{
    if (movie)
        m_movie = movie.get();
    m_loadedMovie = std::move(movie);
}

void MovieClip::takeCharactersFrom(const swf::MovieDefinition& owner) { m_movie = &owner; }

MovieClip::MovieClip(MovieContext& context, const std::vector<swf::Frame>& frames, std::int32_t frameCount,
                     swf::TimelineEnd end, std::int32_t depth, Placement placement, MovieClip* parent, Origin origin)
    : DisplayObject(Kind::MovieClip, depth, std::move(placement), parent, origin)
    , m_context(context)
    , m_frames(frames)
    , m_end(end)
    , m_nesting(parent ? parent->m_nesting + 1 : 0)
    // A header that counts fewer frames than the file holds does not cut
    // the timeline short: the player plays every frame it finds.
    , m_frameCount(std::max(frameCount, static_cast<std::int32_t>(frames.size())))
    , m_playing(m_frameCount > 0)
    , m_movie(parent ? &parent->movie() : &context.definition())
{
    m_context.addClip(*this);
}

MovieClip::~MovieClip()
{
    // Children go first, so each forgets its own queued actions too.
    m_displayList.clear();
    m_context.forget(*this);
    m_context.removeClip(*this);
}

std::int32_t MovieClip::framesLoaded() const
{
    std::int32_t loaded = std::min(m_frameCount, static_cast<std::int32_t>(m_frames.size()));
    if (isMovieTimeline()) {
        const std::size_t ready = m_context.sharedLibraries().framesReady(movie());
        if (ready < static_cast<std::size_t>(loaded))
            loaded = static_cast<std::int32_t>(ready);
    }
    return loaded;
}

bool MovieClip::frameLoaded(std::int32_t frame) const
{
    constexpr std::int32_t lastFrameAnswered = 16000;
    const std::int32_t held = framesLoaded();
    if (frame < held)
        return true;
    return end() == swf::TimelineEnd::Finished && held >= m_frameCount && frame <= lastFrameAnswered;
}

bool MovieClip::waitsForLibraries(std::int32_t frame) const
{
    return isMovieTimeline() &&
           m_context.sharedLibraries().framesReady(movie()) <= static_cast<std::size_t>(std::max(frame, 0));
}

MovieClip& MovieClip::root()
{
    MovieClip* clip = this;
    while (clip->parent())
        clip = clip->parent();
    return *clip;
}

MovieClip* MovieClip::childClip(std::string_view name) const
{
    for (const auto& [depth, object] : m_displayList) {
        if (object->kind() == Kind::MovieClip && sameName(object->placement().name, name))
            return static_cast<MovieClip*>(object.get());
    }
    return nullptr;
}

DisplayObject* MovieClip::objectAt(std::int32_t depth) const
{
    const auto found = m_displayList.find(depth);
    return found == m_displayList.end() ? nullptr : found->second.get();
}

std::optional<std::int32_t> MovieClip::frameOfLabel(std::string_view label) const
{
    for (std::int32_t frame = 0; frame < framesLoaded(); ++frame) {
        for (const swf::FrameLabel& frameLabel : m_frames[frame].labels) {
            if (sameName(frameLabel.name, label))
                return frame;
        }
    }
    return std::nullopt;
}

void MovieClip::enterFirstFrame()
{
    m_entered = false;
    if (!waitsForLibraries(0))
        showFrame(0);
}

bool MovieClip::enterWaitingFirstFrame()
{
    if (m_entered || m_frameCount == 0 || !isMovieTimeline() || waitsForLibraries(0))
        return false;
    showFrame(0);
    return true;
}

void MovieClip::gotoFrame(std::int32_t frame)
{
    if (m_frameCount == 0 || frame < 0)
        return;
    // Past the last frame the goto stops at the last one as at a frame it
    // passes over: its display tags apply, its actions and sounds do not.
    const FrameEntry entry = frame < m_frameCount ? FrameEntry::Reached : FrameEntry::PassedOver;
    frame = std::min(frame, m_frameCount - 1);
    m_heldGoto.reset();
    // A file read to its End that holds fewer frames than its header
    // counts has nothing more to come: its missing frames are empty ones.
    const bool toCome = end() == swf::TimelineEnd::Cut || waitsForLibraries(frame);
    if (isMovieTimeline() && frame >= framesLoaded() && toCome) {
        m_heldGoto = frame;
        return;
    }
    if (frame != m_currentFrame)
        showFrame(frame, entry);
}

void MovieClip::stepFrame()
{
    // A first frame that waits for libraries is shown when they arrive.
    if (!m_entered || m_frameCount == 0)
        return;
    if (m_heldGoto) {
        if (*m_heldGoto >= framesLoaded())
            return;
        const std::int32_t frame = *m_heldGoto;
        m_heldGoto.reset();
        if (frame != m_currentFrame)
            showFrame(frame);
        return;
    }
    if (!m_playing)
        return;
    if (m_currentFrame + 1 < framesLoaded()) {
        showFrame(m_currentFrame + 1);
        return;
    }
    // After the last frame it holds, a timeline goes round only when it is
    // loaded to its end. One whose tags were cut (swf::TimelineEnd), and a
    // movie's main timeline that holds fewer frames than its header counts
    // or waits for a library, stay where they are, as a player waits for
    // the rest of a download, and do not run their first frame again. A
    // sprite read to its End goes round after the frames it holds, whatever
    // its header counts.
    if (end() == swf::TimelineEnd::Cut || (isMovieTimeline() && framesLoaded() < m_frameCount))
        return;
    if (m_atLastFrame == AtLastFrame::Stop)
        m_playing = false;
    else if (m_currentFrame != 0)
        showFrame(0);
}

void MovieClip::showFrame(std::int32_t frame, FrameEntry entry)
{
    TimelineState state;
    std::int32_t first = 0;
    const bool forward = m_entered && frame > m_currentFrame;
    if (forward) {
        state = currentState();
        first = m_currentFrame + 1;
    }
    const PlaceConflict warn = [this](std::uint16_t depth) {
        m_context.trace("Warning: Failed to place object at depth " + std::to_string(depth) + ".");
    };
    for (std::int32_t index = first; index <= frame; ++index) {
        const swf::Frame& tags = index < framesLoaded() ? m_frames[index] : emptyFrame();
        // Frames replayed to rebuild were shown before; they warn once.
        applyFrame(state, tags, index, forward || !m_entered ? warn : PlaceConflict{});
    }
    m_currentFrame = frame;
    m_entered = true;
    removeAndUpdate(state, entry, forward ? Rebuild::No : Rebuild::Yes);
    // Objects of the frames a goto passed come first, by depth; then the
    // reached frame's own tags in their order.
    for (const auto& [depth, placement] : state) {
        if ((placement.placedFrame != frame || entry == FrameEntry::PassedOver) && !m_displayList.contains(depth))
            create(depth, placement);
    }
    if (entry == FrameEntry::Reached)
        runFrameTags(frame, state);
}

TimelineState MovieClip::currentState() const
{
    TimelineState state;
    for (const auto& [depth, object] : m_displayList) {
        if (object->origin() == Origin::Timeline)
            state.emplace(static_cast<std::uint16_t>(depth), object->placement());
    }
    return state;
}

namespace {

// Whether the timeline still has this object where it is: the same
// character, placed by the same tag.
bool stillPlaced(const DisplayObject& object, const TimelineState& state)
{
    const auto wanted = state.find(static_cast<std::uint16_t>(object.depth()));
    return wanted != state.end() && wanted->second.characterId == object.placement().characterId &&
           wanted->second.placedFrame == object.placement().placedFrame;
}

bool removesDepth(const swf::Frame& frame, std::int32_t depth)
{
    return std::ranges::any_of(frame.tags, [depth](const swf::ControlTag& tag) {
        const auto* remove = std::get_if<swf::RemoveObject>(&tag);
        return remove && remove->depth == depth;
    });
}

} // namespace

void MovieClip::removeAndUpdate(const TimelineState& state, FrameEntry entry, Rebuild rebuild)
{
    const swf::Frame& reached = m_currentFrame < framesLoaded() ? m_frames[m_currentFrame] : emptyFrame();
    for (auto it = m_displayList.begin(); it != m_displayList.end();) {
        if (it->second->origin() == Origin::Script) {
            // A rebuild clears the timeline's depths of what scripts made
            // or moved there; at the scripts' depths everything stays. A
            // clip a movie was loaded into is still the clip the timeline
            // placed, in its new content.
            const bool timelineDepth = it->first >= 0 && it->first < firstScriptDepth;
            const bool loadedInto = it->second->kind() == Kind::MovieClip &&
                                    static_cast<const MovieClip&>(*it->second).loadedBytes();
            it = rebuild == Rebuild::Yes && timelineDepth && !loadedInto ? takeOff(it) : std::next(it);
            continue;
        }
        const auto wanted = state.find(static_cast<std::uint16_t>(it->first));
        if (!stillPlaced(*it->second, state)) {
            // The reached frame's own RemoveObject takes it away in the order
            // of the frame's tags, after the actions before it.
            if (entry == FrameEntry::Reached && removesDepth(reached, it->first))
                ++it;
            else
                it = takeOff(it);
            continue;
        }
        if (it->second->followTimeline(wanted->second))
            m_context.markChanged();
        ++it;
    }
}

bool MovieClip::canNest() const
{
    if (m_nesting >= maximumClipNesting) {
        m_context.reportOnce("clips nest deeper than " + std::to_string(maximumClipNesting) +
                             " levels; the deeper ones are left out");
        return false;
    }
    return m_context.roomForClip();
}

MovieClip* MovieClip::placeClipByScript(std::optional<std::uint16_t> spriteId, std::int32_t depth, Placement placement,
                                        const swf::ClipActions* clipActions, const Drawing* drawing)
{
    static const std::vector<swf::Frame> noFrames;
    const std::vector<swf::Frame>* frames = &noFrames;
    std::int32_t frameCount = 1;
    swf::TimelineEnd end = swf::TimelineEnd::Finished;
    swf::ResolvedCharacter resolved;
    if (spriteId) {
        resolved = movie().resolve(*spriteId);
        const auto* sprite = resolved.character ? std::get_if<swf::Sprite>(resolved.character) : nullptr;
        if (!sprite)
            return nullptr;
        frames = &sprite->frames;
        frameCount = sprite->frameCount;
        end = sprite->end;
        placement.characterId = *spriteId;
        placement.scale9Grid = scalingGridOf(*resolved.movie, sprite->id);
    }
    if (!canNest())
        return nullptr;
    removeByScript(depth);
    auto clip = std::make_unique<MovieClip>(m_context, *frames, frameCount, end, depth, std::move(placement), this,
                                            Origin::Script);
    MovieClip* placed = clip.get();
    if (resolved.movie)
        placed->takeCharactersFrom(*resolved.movie);
    placed->setClipActions(clipActions);
    if (drawing)
        placed->m_drawing = std::make_unique<Drawing>(*drawing);
    placeInEmptied(depth, std::move(clip));
    m_context.clipPlaced(*placed);
    placed->enterFirstFrame();
    return placed;
}

void MovieClip::placeObjectByScript(std::unique_ptr<DisplayObject> object)
{
    const std::int32_t depth = object->depth();
    removeByScript(depth);
    placeInEmptied(depth, std::move(object));
}

void MovieClip::placeInEmptied(std::int32_t depth, std::unique_ptr<DisplayObject> object)
{
    std::unique_ptr<DisplayObject>& at = m_displayList[depth];
    if (at)
        m_context.retire(std::move(at));
    at = std::move(object);
    markContentChanged();
    m_context.markChanged();
}

void MovieClip::removeByScript(std::int32_t depth)
{
    const auto found = m_displayList.find(depth);
    if (found != m_displayList.end())
        takeOff(found);
}

MovieClip::DisplayList::iterator MovieClip::takeOff(DisplayList::iterator at)
{
    const std::int32_t depth = at->first;
    // The runner hears of it while the object is still where it was (its
    // path still leads to it), and its scripts may change this list: the
    // object is looked for again, and one they took off is left alone.
    const DisplayObject* leaving = at->second.get();
    m_context.objectWithdrawn(*leaving);
    at = m_displayList.find(depth);
    if (at == m_displayList.end() || at->second.get() != leaving)
        return m_displayList.upper_bound(depth);
    markContentChanged();
    m_context.markChanged();
    std::unique_ptr<DisplayObject> object = std::move(at->second);
    m_displayList.erase(at);
    // A clip with unload handlers waits at script depth -32769 - depth
    // (-1 - depth in the display list's count) until they have run. One
    // removed while an earlier one still waits there takes the first free
    // depth below it: its handlers run all the same.
    const std::optional<std::int32_t> keptDepth = depth < 0 ? std::nullopt : freeDepthAtOrBelow(m_displayList, -1 - depth);
    auto* clip = object->kind() == Kind::MovieClip ? static_cast<MovieClip*>(object.get()) : nullptr;
    if (!clip || !keptDepth || !m_context.clipUnloading(*clip)) {
        m_context.retire(std::move(object));
    } else {
        clip->takeDepthByScript(*keptDepth);
        clip->m_unloading = true;
        m_context.retireAfterActions(*clip);
        m_displayList.emplace(*keptDepth, std::move(object));
    }
    return m_displayList.upper_bound(depth);
}

void MovieClip::removeUnloaded(const MovieClip& child)
{
    const auto found = m_displayList.find(child.depth());
    if (found == m_displayList.end() || found->second.get() != &child)
        return;
    m_context.retire(std::move(found->second));
    m_displayList.erase(found);
    markContentChanged();
    m_context.markChanged();
}

void MovieClip::swapByScript(std::int32_t first, std::int32_t second)
{
    if (first == second)
        return;
    const auto take = [this](std::int32_t depth) {
        auto node = m_displayList.extract(depth);
        return node ? std::move(node.mapped()) : std::unique_ptr<DisplayObject>();
    };
    std::unique_ptr<DisplayObject> atFirst = take(first);
    std::unique_ptr<DisplayObject> atSecond = take(second);
    if (atFirst) {
        atFirst->takeDepthByScript(second);
        m_displayList[second] = std::move(atFirst);
    }
    if (atSecond) {
        atSecond->takeDepthByScript(first);
        m_displayList[first] = std::move(atSecond);
    }
    markContentChanged();
    m_context.markChanged();
}

Drawing& MovieClip::drawingForScript()
{
    if (!m_drawing)
        m_drawing = std::make_unique<Drawing>();
    markContentChanged();
    m_context.markChanged();
    return *m_drawing;
}

std::optional<std::int32_t> MovieClip::highestDepth() const
{
    if (m_displayList.empty())
        return std::nullopt;
    return m_displayList.rbegin()->first;
}

void MovieClip::runFrameTags(std::int32_t frame, const TimelineState& state)
{
    const swf::Frame& tags = frame < framesLoaded() ? m_frames[frame] : emptyFrame();
    // Init actions run before everything else the frame does.
    for (const swf::ControlTag& tag : tags.tags) {
        if (const auto* init = std::get_if<swf::DoInitAction>(&tag)) {
            if (m_context.firstInitialisation(movie(), init->spriteId))
                m_context.queueActions(*this, init->actions, nullptr, ActionPriority::Initialisation);
        }
    }
    if (isMovieTimeline())
        queueLibraryInitActions(frame);
    for (const swf::ControlTag& tag : tags.tags) {
        if (const auto* action = std::get_if<swf::DoAction>(&tag)) {
            m_context.queueActions(*this, action->actions);
        } else if (const auto* remove = std::get_if<swf::RemoveObject>(&tag)) {
            const auto found = m_displayList.find(remove->depth);
            if (found != m_displayList.end() && found->second->origin() == Origin::Timeline &&
                !stillPlaced(*found->second, state))
                takeOff(found);
        } else if (const auto* place = std::get_if<swf::PlaceObject>(&tag)) {
            const auto wanted = state.find(place->depth);
            if (wanted != state.end() && wanted->second.placedFrame == frame &&
                !m_displayList.contains(place->depth))
                create(place->depth, wanted->second);
        } else {
            m_context.sounds().frameTag(*this, tag);
        }
    }
}

void MovieClip::queueLibraryInitActions(std::int32_t frame)
{
    // A library is not played, but the init actions of all its sprites run,
    // imported or not, once, on the timeline that imports from it, as
    // that timeline reaches the import (SharedLibraries.md).
    for (const swf::MovieDefinition* library :
         m_context.sharedLibraries().librariesUpTo(movie(), static_cast<std::size_t>(frame))) {
        for (const swf::Frame& libraryFrame : library->frames)
            for (const swf::ControlTag& tag : libraryFrame.tags)
                if (const auto* init = std::get_if<swf::DoInitAction>(&tag);
                    init && m_context.firstInitialisation(*library, init->spriteId))
                    m_context.queueActions(*this, init->actions, library, ActionPriority::Initialisation);
    }
}

void MovieClip::create(std::int32_t depth, const Placement& placement)
{
    const swf::ResolvedCharacter resolved = movie().resolve(placement.characterId);
    const swf::Character* character = resolved.character;
    if (!character)
        return; // players place nothing for an id the movie does not define
    std::unique_ptr<DisplayObject> object;
    MovieClip* newClip = nullptr;
    if (const auto* shape = std::get_if<swf::Shape>(character)) {
        object = std::make_unique<ShapeObject>(*shape, depth, placement, this);
    } else if (const auto* morph = std::get_if<swf::MorphShape>(character)) {
        object = std::make_unique<MorphShapeObject>(*morph, depth, placement, this);
    } else if (const auto* sprite = std::get_if<swf::Sprite>(character)) {
        if (!canNest())
            return;
        Placement named = placement;
        if (named.name.empty())
            named.name = m_context.nextInstanceName();
        named.scale9Grid = scalingGridOf(*resolved.movie, sprite->id);
        auto clip = std::make_unique<MovieClip>(m_context, sprite->frames, sprite->frameCount, sprite->end, depth, std::move(named),
                                                this);
        clip->takeCharactersFrom(*resolved.movie);
        newClip = clip.get();
        object = std::move(clip);
    } else if (const auto* button = std::get_if<swf::Button>(character)) {
        Placement named = placement;
        if (named.name.empty())
            named.name = m_context.nextInstanceName();
        object = std::make_unique<ButtonObject>(m_context, *button, *resolved.movie, depth, std::move(named), this);
    } else if (auto text = makeTextObject(m_context, *character, depth, placement, this)) {
        object = std::move(text);
    } else if (const auto* bitmap = std::get_if<swf::Bitmap>(character)) {
        object = std::make_unique<BitmapObject>(*bitmap, depth, placement, this);
    } else if (const auto* video = std::get_if<swf::VideoStream>(character)) {
        object = std::make_unique<VideoObject>(m_context, *video, depth, placement, this);
    } else {
        m_context.reportOnce("a sound or font character placed on a timeline is not drawn");
        return;
    }
    DisplayObject* placed = object.get();
    m_displayList.emplace(depth, std::move(object));
    markContentChanged();
    m_context.markChanged();
    if (placed->kind() == DisplayObject::Kind::EditText)
        m_context.fieldPlaced(static_cast<EditTextObject&>(*placed));
    if (newClip) {
        m_context.clipPlaced(*newClip);
        newClip->enterFirstFrame();
    }
}

} // namespace vdn::core
