#pragma once

#include <cstdint>
#include <span>

namespace vdn::core {

class DisplayObject;
class EditTextObject;
class MovieClip;

// Where the timeline hands over the actions it reaches. The running movie
// queues each DoAction of a frame as it meets the tag (a clip placed by a
// later tag queues its first frame's actions behind it) and, once every
// clip has taken its beat (newest first, the main timeline last), calls
// runActions once per block, in the order queued.
//
// Flash Player keeps three queues and always runs the next entry of the
// most urgent one that has any, so what an action queues may run before
// what was waiting:
// 1. the init actions (DoInitAction) of the frames reached, whichever tag
//    of the frame they are, so the classes they register exist before
//    anything of the frame runs;
// 2. the building of each clip its timeline placed (constructClip), in the
//    order placed, parents before the clips inside them; the clip and its
//    first frame's children are already there;
// 3. frame actions and clip events (load, enterFrame, unload, ...).
//
// `clip` is the timeline the block belongs to and the target its actions
// start with; through it (parent(), child(), root(), gotoFrame(), play(),
// stop(), ...) the runner reaches every other clip. The bytes are the
// block's action records, up to and including ActionEnd, and stay valid
// for the call only. A runner may change display lists and playheads; a
// goto it makes queues the target frame's actions behind the ones waiting.
// A fault in the bytes is the movie's: the runner reports it and returns.
class ActionRunner {
public:
    virtual ~ActionRunner() = default;
    // swfVersion: the version of the movie the block came from, whose rules
    // it runs by (usually the clip's own movie; a library's for its init
    // actions).
    virtual void runActions(MovieClip& clip, std::span<const std::uint8_t> actions, int swfVersion) = 0;

    // Where clip events belong in a frame; a runner queues their handlers
    // with clip.context().queueActions(), so they run in queue order with
    // the frames' actions. Runners without clip events leave them out.
    //
    // A clip was just placed, with its placement set, and its first frame
    // has not run yet.
    virtual void clipPlaced(MovieClip& /*clip*/) {}
    // A clip its timeline placed (or a button state showed) is built: the
    // construction queue reached it. Clips placed by scripts are built by
    // the script before it goes on.
    virtual void constructClip(MovieClip& /*clip*/) {}
    // A text field was just placed (by a timeline or a button's state); a
    // runner with variables binds it to its variable now, before the
    // frame's actions run.
    virtual void fieldPlaced(EditTextObject& /*field*/) {}
    // A clip's beat starts, before its playhead moves; every clip on the
    // stage gets one per frame, playing or not, newest first.
    virtual void beatStarting(MovieClip& /*clip*/) {}
    // A clip is leaving its display list (its timeline removed it, or a
    // script did). The runner queues the unload handlers of the clip and of
    // the clips inside it, parents first; true when it queued any: the clip
    // then stays until the frame's actions have run (see MovieClip).
    virtual bool clipUnloading(MovieClip& /*clip*/) { return false; }
    // An object is leaving its display list (its clip's too, maybe), or a
    // script hid it: the keyboard's focus on it or inside it goes. It is
    // still in its place; scripts may run.
    virtual void objectWithdrawn(const DisplayObject& /*object*/) {}
};

} // namespace vdn::core
