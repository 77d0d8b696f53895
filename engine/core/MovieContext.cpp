#include "engine/core/MovieContext.h"

#include "engine/core/ActionRunner.h"
#include "engine/core/MovieClip.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace vdn::core {

namespace {

// Blocks one frame may run, counting the ones gotos queue. Two frames whose
// actions go to each other would otherwise loop for ever inside one frame;
// real movies run a handful of blocks per frame.
constexpr std::size_t maximumBlocksPerFrame = 100000;

} // namespace

MovieContext::MovieContext(std::shared_ptr<const swf::MovieDefinition> definition, ActionRunner& runner,
                           TraceSink trace, ResourceLoader* loader)
    : m_definition(std::move(definition))
    , m_runner(runner)
    , m_trace(std::move(trace))
    , m_maximumClips(defaultMaximumClips)
    , m_libraries(loader, [this](const std::string& line) { reportOnce(line); }, [this] { librariesSettled(); })
{
}

// Clips still tell the context when they go, so they go first.
MovieContext::~MovieContext()
{
    m_levels.clear();
    m_retired.clear();
}

MovieClip& MovieContext::loadLevel(int number, std::shared_ptr<const swf::MovieDefinition> movie, std::string_view url)
{
    m_libraries.movieArrived(movie, url);
    // What the control's Loop set for the main timeline holds for the movie
    // that takes its place.
    const MovieClip* old = level(number);
    const AtLastFrame rule = old ? old->atLastFrame() : AtLastFrame::Loop;
    unloadLevel(number);
    auto root = std::make_unique<MovieClip>(*this, movie->frames, movie->header.frameCount, movie->end, number, Placement{},
                                            nullptr);
    root->setAtLastFrame(rule);
    root->setLoadedMovie(std::move(movie));
    MovieClip& level = *root;
    m_levels.emplace(number, std::move(root));
    markChanged();
    if (level.totalFrames() > 0)
        level.enterFirstFrame();
    return level;
}

void MovieContext::unloadLevel(int number)
{
    auto node = m_levels.extract(number);
    if (node.empty())
        return;
    markChanged();
    std::unique_ptr<MovieClip>& root = node.mapped();
    if (clipUnloading(*root)) {
        root->leaveForUnloadHandlers();
        m_unloadingLevels.push_back(std::move(root));
    } else {
        retire(std::move(root));
    }
}

MovieClip* MovieContext::level(int number) const
{
    const auto found = m_levels.find(number);
    return found != m_levels.end() ? found->second.get() : nullptr;
}

void MovieContext::addClip(MovieClip& clip)
{
    const std::uint64_t key = m_nextClipKey++;
    m_clips.emplace(key, &clip);
    m_clipKeys.emplace(&clip, key);
}

void MovieContext::removeClip(const MovieClip& clip)
{
    const auto found = m_clipKeys.find(&clip);
    if (found == m_clipKeys.end())
        return;
    m_clips.erase(found->second);
    m_clipKeys.erase(found);
}

bool MovieContext::roomForClip()
{
    if (m_clips.size() < m_maximumClips)
        return true;
    reportOnce("more than " + std::to_string(m_maximumClips) + " clips on the stage; the ones past that are left out");
    return false;
}

void MovieContext::stepClips()
{
    std::vector<std::pair<std::uint64_t, MovieClip*>> clips(m_clips.rbegin(), m_clips.rend());
    for (const auto& [key, clip] : clips) {
        // A clip removed by one that stepped before it has gone.
        const auto found = m_clips.find(key);
        if (found != m_clips.end() && found->second == clip) {
            m_runner.beatStarting(*clip);
            clip->stepFrame();
        }
    }
}

void MovieContext::librariesSettled()
{
    std::vector<MovieClip*> clips;
    for (const auto& [key, clip] : m_clips)
        clips.push_back(clip);
    bool entered = false;
    for (MovieClip* clip : clips)
        entered = clip->enterWaitingFirstFrame() || entered;
    if (entered)
        runQueuedActions();
}

void MovieContext::clipPlaced(MovieClip& clip)
{
    if (clip.origin() == DisplayObject::Origin::Timeline)
        queueConstruction(clip);
    m_runner.clipPlaced(clip);
}

void MovieContext::fieldPlaced(EditTextObject& field) { m_runner.fieldPlaced(field); }

bool MovieContext::clipUnloading(MovieClip& clip) { return m_runner.clipUnloading(clip); }

void MovieContext::objectWithdrawn(const DisplayObject& object) { m_runner.objectWithdrawn(object); }

void MovieContext::queueActions(MovieClip& clip, const std::vector<std::uint8_t>& actions,
                                const swf::MovieDefinition* movie, ActionPriority priority)
{
    enqueue(priority, clip, &actions, movie);
}

void MovieContext::queueConstruction(MovieClip& clip) { enqueue(ActionPriority::Construction, clip, nullptr, nullptr); }

void MovieContext::enqueue(ActionPriority priority, MovieClip& clip, const std::vector<std::uint8_t>* actions,
                           const swf::MovieDefinition* movie)
{
    const auto [stay, started] = m_queueStays.try_emplace(&clip, m_nextQueueStay);
    if (started)
        ++m_nextQueueStay;
    m_queues[static_cast<std::size_t>(priority)].push_back({&clip, stay->second, actions, movie});
}

bool MovieContext::stillQueued(const QueuedActions& entry) const
{
    const auto stay = m_queueStays.find(entry.clip);
    return stay != m_queueStays.end() && stay->second == entry.stay;
}

void MovieContext::runQueuedActions()
{
    std::size_t blocks = 0;
    for (;;) {
        const auto queue = std::ranges::find_if(m_queues, [](const auto& queued) { return !queued.empty(); });
        if (queue == m_queues.end())
            break;
        const QueuedActions next = queue->front();
        queue->pop_front();
        if (!stillQueued(next))
            continue;
        if (++blocks > maximumBlocksPerFrame) {
            reportOnce("actions kept going to other frames; the rest of this frame's actions were dropped");
            for (auto& queued : m_queues)
                queued.clear();
            break;
        }
        if (!next.actions) {
            m_runner.constructClip(*next.clip);
            continue;
        }
        const swf::MovieDefinition& movie = next.movie ? *next.movie : next.clip->movie();
        m_runner.runActions(*next.clip, *next.actions, movie.header.version);
    }
    // The unload handlers have run: the clips they were for leave now.
    for (MovieClip* clip : std::exchange(m_unloading, {}))
        if (MovieClip* parent = clip->parent())
            parent->removeUnloaded(*clip);
    for (std::unique_ptr<MovieClip>& level : std::exchange(m_unloadingLevels, {}))
        retire(std::move(level));
    m_retired.clear();
}

void MovieContext::retire(std::unique_ptr<DisplayObject> object)
{
    ++m_removals;
    if (object->kind() == DisplayObject::Kind::MovieClip)
        leaveStage(static_cast<MovieClip&>(*object));
    m_retired.push_back(std::move(object));
}

void MovieContext::leaveStage(const MovieClip& clip)
{
    removeClip(clip);
    forget(clip);
    m_sounds.clipGone(clip);
    for (const auto& [depth, child] : clip.displayList()) {
        if (child->kind() == DisplayObject::Kind::MovieClip)
            leaveStage(static_cast<const MovieClip&>(*child));
    }
}

void MovieContext::forget(const MovieClip& clip)
{
    if (clip.unloading())
        std::erase(m_unloading, &clip);
    m_queueStays.erase(&clip);
}

void MovieContext::trace(std::string_view line) const
{
    if (m_trace)
        m_trace(line);
}

void MovieContext::reportOnce(const std::string& message)
{
    if (m_reported.insert(message).second)
        std::fprintf(stderr, "swf: %s\n", message.c_str());
}

} // namespace vdn::core
