#pragma once

#include "engine/avm1/FileDialogs.h"
#include "engine/avm1/SharedObjects.h"
#include "engine/avm1/SocketTransport.h"
#include "engine/avm1/Value.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vdn::avm1 {

class Object;
class Tracer;
class Vm;

// What a player offers the classes a movie talks to it with (SharedObject,
// FileReference, XMLSocket): where shared objects are kept, the file
// dialogs, the sockets. A part left empty is not offered: shared objects
// then last as long as the VM, every dialog is cancelled and every socket
// fails to connect.
struct PlayerServices {
    // The movie's URL or local path; its shared objects are kept by it.
    std::string movieUrl;
    std::shared_ptr<SharedObjectStore> sharedObjects;
    std::shared_ptr<FileDialogs> fileDialogs;
    std::shared_ptr<SocketTransport> sockets;
};

// What a script object does every frame while it is busy: a stream plays on.
class FrameWork {
public:
    virtual ~FrameWork() = default;
    // nowMs: the movie's clock. Returns false once there is nothing left to
    // do; the object is then let go.
    virtual bool advance(Vm& vm, double nowMs) = 0;
};

// What those classes keep for one movie, held by its VM: the services, the
// open shared objects, and the events owed to scripts. Flash Player answers
// a dialog or a connection after the script that asked has returned, so the
// answers wait here and go out once the next frame's scripts are done
// (ScriptRunner::deliverUntilSettled), or before the timers run.
class HostServices {
public:
    enum class Delivery {
        // obj[method](args...)
        Method,
        // obj.broadcastMessage(method, args...): the object's listeners.
        Broadcast,
    };

    void setPlayer(PlayerServices services);
    [[nodiscard]] const PlayerServices& player() const { return m_player; }
    [[nodiscard]] SharedObjects& sharedObjects() { return m_sharedObjects; }
    // The LocalConnection objects listening, by connection name (as given,
    // in lower case): they stay alive while they listen.
    [[nodiscard]] std::map<std::string, Object*>& localConnections() { return m_localConnections; }

    void queueEvent(Object* target, Delivery delivery, std::string method, std::vector<Value> args = {});
    // A debug player's line in the trace ("Error opening URL ..."), in its
    // place among the events.
    void queueTrace(std::string line);
    // Keeps the object alive and advancing every frame until its work says
    // it is done. `work` is the object itself, seen as its work.
    void addFrameWork(Object* object, FrameWork* work);
    // Once per frame: the busy objects move on, then the events queued
    // before this call go out.
    void runQueuedEvents(Vm& vm);
    // The events queued before this call go out; those they queue wait for
    // the next call. False when none waited.
    bool deliverQueuedEvents(Vm& vm);
    // The movie is going: its shared objects are written.
    void unload(Vm& vm);

    void trace(Tracer& tracer) const;

private:
    struct Event {
        // Null for a trace line, which `method` then holds.
        Object* target;
        Delivery delivery;
        std::string method;
        std::vector<Value> args;
    };

    PlayerServices m_player;
    SharedObjects m_sharedObjects;
    std::vector<Event> m_events;
    std::vector<std::pair<Object*, FrameWork*>> m_busy;
    std::map<std::string, Object*> m_localConnections;
};

} // namespace vdn::avm1
