#pragma once

#include "engine/core/DisplayObject.h"
#include "engine/core/Drawing.h"
#include "engine/core/TimelineState.h"
#include "engine/swf/ControlTags.h"
#include "engine/swf/Movie.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vdn::core {

class BitmapBuffer;
class MovieContext;

// How deep clips may sit inside clips. A sprite may place itself, directly
// or through others, and would then nest without end; authored movies stay
// within a few dozen levels.
inline constexpr int maximumClipNesting = 64;

// The display list's depth of script depth 0: the timeline's depths lie
// below it, and those a clip left for its unload handlers below 0.
inline constexpr std::int32_t firstScriptDepth = 16384;

// What a timeline does after its last frame. Movie clips always go on at
// the first; the main timeline does unless the control's Loop is off.
enum class AtLastFrame { Loop, Stop };

// A timeline with its own playhead and display list: the main timeline or a
// placed DefineSprite. The rules of its stepping, gotos, calls and rebuilds
// are written down in TimelineRules.md. Frames count from 0. The display list is what the
// frame's tags have placed, kept across frames; a goto forward applies the
// frames on the way, a goto backward rebuilds from the first frame and keeps
// the objects that the rebuilt frame still has (same character, placed by
// the same tag), so their own playheads and state carry on. In the frame
// reached, actions are queued and new objects placed in the order of the
// frame's tags; a new clip shows its first frame at once, queueing its
// actions behind those before it. The init actions of the frame, and the
// building of the clips it placed (constructors of registered classes, the
// initialize and construct events), come before all of those, from queues
// of their own (ActionRunner.h).
//
// A clip leaving its display list, by its timeline (RemoveObject, a goto
// that rebuilds without it, another character placed at its depth) or by a
// script (removeMovieClip), first has its unload handlers queued, its own
// and those of the clips inside it, in the frame's order of actions. When
// there were any, Flash Player does not take it away at once: it moves to
// depth -32769 - depth (as scripts count depths), out of the timeline's
// reach, so that the frame's later actions still find it by name and a new
// object can take its old depth; it leaves once the frame's actions have
// run. A clip without unload handlers, in it or below, goes at once.
class MovieClip : public DisplayObject {
public:
    using DisplayList = std::map<std::int32_t, std::unique_ptr<DisplayObject>>;

    // frameCount: the count the timeline declares; frames past the ones the
    // file holds are empty. end: whether its tags were read to their End
    // (see stepFrame). A clip is not on its first frame until
    // enterFirstFrame().
    MovieClip(MovieContext& context, const std::vector<swf::Frame>& frames, std::int32_t frameCount,
              swf::TimelineEnd end, std::int32_t depth, Placement placement, MovieClip* parent, Origin origin = Origin::Timeline);
    ~MovieClip() override;

    [[nodiscard]] MovieContext& context() const { return m_context; }
    [[nodiscard]] const DisplayList& displayList() const { return m_displayList; }
    [[nodiscard]] std::int32_t currentFrame() const { return m_currentFrame; }
    [[nodiscard]] std::int32_t totalFrames() const { return m_frameCount; }
    // Frames the file holds data for (WaitForFrame asks about these). A
    // movie's main timeline has only the frames before the first one that
    // imports from a library still loading (SharedLibraries.md).
    [[nodiscard]] std::int32_t framesLoaded() const;
    // What WaitForFrame asks of a frame (from 0). While frames are still to
    // come, only those held are loaded. Once the timeline has them all,
    // Flash Player answers yes for every frame up to its limit of 16000,
    // and one more, whether the timeline has that many or not.
    [[nodiscard]] bool frameLoaded(std::int32_t frame) const;
    // The timeline's frames: its sprite's, or its movie's main timeline.
    [[nodiscard]] const std::vector<swf::Frame>& frames() const { return m_frames; }
    [[nodiscard]] bool playing() const { return m_playing; }
    [[nodiscard]] MovieClip& root();
    // The child clip with this instance name (case-insensitive, as SWF 6
    // and earlier compare names), or null.
    [[nodiscard]] MovieClip* childClip(std::string_view name) const;
    // The object at this depth, or null.
    [[nodiscard]] DisplayObject* objectAt(std::int32_t depth) const;
    // The first frame with this label (case-insensitive), if any.
    [[nodiscard]] std::optional<std::int32_t> frameOfLabel(std::string_view label) const;

    void play() { m_playing = m_frameCount > 0; }
    void stop() { m_playing = false; }
    void setAtLastFrame(AtLastFrame rule) { m_atLastFrame = rule; }
    [[nodiscard]] AtLastFrame atLastFrame() const { return m_atLastFrame; }

    // Shows frame 0 and queues its actions: on placement, and for the main
    // timeline once the movie is loaded. A movie whose first frame imports
    // from a library still loading shows it on the first beat after the
    // library is there.
    void enterFirstFrame();
    // Shows frame 0 of a movie whose first frame waited for its libraries,
    // if they are there now; whether it did.
    bool enterWaitingFirstFrame();
    // Whether the clip is on a frame: not until its first frame was shown,
    // which a movie waiting for its libraries, or one of no frames, is not.
    [[nodiscard]] bool entered() const { return m_entered; }
    // Moves the playhead to `frame` and queues that frame's actions; the
    // frames passed on the way only place and remove. A frame beyond the
    // last goes to the last, passing over it too: its actions are not run.
    // One before the first, and the current frame, do nothing, as in Flash
    // Player. Playing is left as it was: the
    // callers stop or play as their member says. A movie's main timeline
    // holds a goto to a frame not loaded yet (still downloading, or waiting
    // for a library) and does it on the first beat the frame is there,
    // standing where it is until then; a later goto takes its place.
    void gotoFrame(std::int32_t frame);
    // The frame a held goto waits for.
    [[nodiscard]] std::optional<std::int32_t> heldGoto() const { return m_heldGoto; }
    // For scripts (attachMovie, createEmptyMovieClip, duplicateMovieClip):
    // a new clip at `depth`, in place of whatever is there, of the sprite
    // `spriteId` or, without one, empty with one frame; it starts on its
    // first frame. Null when the id names no sprite or the clips would nest
    // too deep.
    // clipActions, drawing: what a duplicate takes from its original, in
    // place before its load event.
    MovieClip* placeClipByScript(std::optional<std::uint16_t> spriteId, std::int32_t depth, Placement placement,
                                 const swf::ClipActions* clipActions = nullptr, const Drawing* drawing = nullptr);
    // The onClipEvent handlers of this clip, from its PlaceObject tag or its
    // original; they stay with it wherever scripts move it.
    [[nodiscard]] const swf::ClipActions* clipActions() const { return m_clipActions; }
    void setClipActions(const swf::ClipActions* actions) { m_clipActions = actions; }
    // What scripts drew on the clip, below its children; null until they
    // draw. A change to it is a change to the picture: markChanged().
    [[nodiscard]] const Drawing* drawing() const { return m_drawing.get(); }
    [[nodiscard]] Drawing& drawingForScript();
    // For scripts (createTextField): puts an object made for this clip at its
    // depth, in place of whatever is there.
    void placeObjectByScript(std::unique_ptr<DisplayObject> object);
    // For scripts (removeMovieClip, unloadMovie): takes away the object at
    // `depth`, whoever placed it.
    void removeByScript(std::int32_t depth);
    // For the running movie, once the frame's actions have run: takes away
    // a child that stayed for its unload handlers.
    void removeUnloaded(const MovieClip& child);
    // Whether the clip left its display list and only waits for its unload
    // handlers to run.
    [[nodiscard]] bool unloading() const { return m_unloading; }
    // For the running movie: a level's main timeline left the levels and
    // waits for its unload handlers.
    void leaveForUnloadHandlers() { m_unloading = true; }
    // For scripts (swapDepths): exchanges what is at the two depths; either
    // may be empty. Both objects are the script's from then on.
    void swapByScript(std::int32_t first, std::int32_t second);
    // The movie whose characters this clip's timeline places: the one loaded
    // into it (loadMovie), the library its sprite was imported from, or its
    // parent's, up to the main movie.
    [[nodiscard]] const swf::MovieDefinition& movie() const;
    // Set on a clip made for a loaded movie, before its first frame.
    void setLoadedMovie(std::shared_ptr<const swf::MovieDefinition> movie);
    // Before its first frame, for a clip of a sprite that `owner` defines: when that is not the
    // movie of its parent (an imported sprite), its timeline places the
    // characters of `owner`.
    void takeCharactersFrom(const swf::MovieDefinition& owner);
    // The pixels of a picture loaded into this clip, which its bitmap shows.
    void keepLoadedPicture(std::shared_ptr<BitmapBuffer> picture) { m_loadedPicture = std::move(picture); }
    // _lockroot: the clip is the _root of the scripts inside it. A movie
    // loaded into the clip keeps it.
    void setLocksRoot(bool locks) { m_locksRoot = locks; }
    [[nodiscard]] bool locksRoot() const { return m_locksRoot; }
    // Whether a loaded picture fills this clip (getSWFVersion reads -1).
    [[nodiscard]] bool holdsLoadedPicture() const { return m_loadedPicture != nullptr; }
    // Where the movie or picture loaded into this clip or level came from,
    // absolute, as _url reads it; empty for a clip of the movie around it.
    void setMovieUrl(std::string url) { m_movieUrl = std::move(url); }
    [[nodiscard]] const std::string& movieUrl() const { return m_movieUrl; }
    // The size of the file loaded into this clip, which getBytesTotal reports.
    void setLoadedBytes(std::uint32_t bytes) { m_loadedBytes = bytes; }
    [[nodiscard]] std::optional<std::uint32_t> loadedBytes() const { return m_loadedBytes; }
    // While the file is still coming, how much of it has (getBytesLoaded).
    void setBytesCome(std::optional<std::uint32_t> bytes) { m_bytesCome = bytes; }
    [[nodiscard]] std::optional<std::uint32_t> bytesCome() const { return m_bytesCome; }
    // The deepest depth in use, if any.
    [[nodiscard]] std::optional<std::int32_t> highestDepth() const;

    // This timeline's part of a beat of the frame clock: the next frame if
    // it is playing (after the last, the first, or a stop for a main
    // timeline that does not loop). The running movie calls it for every
    // clip, in its order.
    void stepFrame();

private:
    // How the playhead comes to a frame: it stops there, running its
    // actions and sounds, or a goto past the last frame passes over it.
    enum class FrameEntry { Reached, PassedOver };
    void showFrame(std::int32_t frame, FrameEntry entry = FrameEntry::Reached);
    // Whether the display list is rebuilt from the first frame (a goto
    // backwards) or carried forward.
    enum class Rebuild { No, Yes };
    void removeAndUpdate(const TimelineState& state, FrameEntry entry, Rebuild rebuild);
    // Takes the object at `at` off the display list (see above); the next.
    DisplayList::iterator takeOff(DisplayList::iterator at);
    // Puts a script's object at a depth that takeOff emptied; what the
    // scripts takeOff ran put there meanwhile is retired without events.
    void placeInEmptied(std::int32_t depth, std::unique_ptr<DisplayObject> object);
    void runFrameTags(std::int32_t frame, const TimelineState& state);
    void create(std::int32_t depth, const Placement& placement);
    [[nodiscard]] bool canNest() const;
    // A movie's main timeline (not a sprite's): frames may wait for its
    // libraries, and their init actions run on it.
    [[nodiscard]] bool isMovieTimeline() const { return &m_frames == &movie().frames; }
    // How the timeline's tags end: a movie's as its file has come so far.
    [[nodiscard]] swf::TimelineEnd end() const { return isMovieTimeline() ? movie().end : m_end; }
    [[nodiscard]] bool waitsForLibraries(std::int32_t frame) const;
    void queueLibraryInitActions(std::int32_t frame);
    [[nodiscard]] TimelineState currentState() const;

    MovieContext& m_context;
    const std::vector<swf::Frame>& m_frames;
    swf::TimelineEnd m_end;
    int m_nesting; // 0 for the main timeline
    std::int32_t m_frameCount;
    std::int32_t m_currentFrame = 0;
    std::optional<std::int32_t> m_heldGoto;
    bool m_entered = false;
    bool m_unloading = false;
    bool m_playing = true;
    bool m_locksRoot = false;
    AtLastFrame m_atLastFrame = AtLastFrame::Loop;
    DisplayList m_displayList;
    const swf::ClipActions* m_clipActions = nullptr; // owned by the definition
    std::unique_ptr<Drawing> m_drawing;
    std::shared_ptr<const swf::MovieDefinition> m_loadedMovie;
    // What movie() answers. A clip's movie is settled before its first
    // frame places anything and never changes, so it is kept rather than
    // looked for up the parents, which every frame of every clip asks.
    // An imported sprite's library is kept by the running movie.
    const swf::MovieDefinition* m_movie;
    std::shared_ptr<BitmapBuffer> m_loadedPicture;
    std::optional<std::uint32_t> m_loadedBytes;
    std::optional<std::uint32_t> m_bytesCome;
    std::string m_movieUrl;
};

} // namespace vdn::core
