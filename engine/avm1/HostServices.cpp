#include "engine/avm1/HostServices.h"

#include "engine/avm1/Heap.h"
#include "engine/avm1/Vm.h"
#include "engine/avm1/VmError.h"

namespace vdn::avm1 {

void HostServices::setPlayer(PlayerServices services)
{
    m_player = std::move(services);
    m_sharedObjects.setStore(m_player.sharedObjects);
}

void HostServices::queueEvent(Object* target, Delivery delivery, std::string method, std::vector<Value> args)
{
    m_events.push_back({target, delivery, std::move(method), std::move(args)});
}

void HostServices::queueTrace(std::string line)
{
    m_events.push_back({nullptr, Delivery::Method, std::move(line), {}});
}

void HostServices::addFrameWork(Object* object, FrameWork* work)
{
    for (const auto& [busy, unused] : m_busy)
        if (busy == object)
            return;
    m_busy.emplace_back(object, work);
}

void HostServices::runQueuedEvents(Vm& vm)
{
    const double now = vm.host().elapsedMilliseconds();
    auto busy = m_busy;
    for (const auto& entry : busy) {
        bool more = true;
        FrameWork* work = entry.second;
        vm.runGuarded("frame work", [&] { more = work->advance(vm, now); });
        if (!more)
            std::erase_if(m_busy, [&entry](const auto& other) { return other.first == entry.first; });
    }
    deliverQueuedEvents(vm);
}

bool HostServices::deliverQueuedEvents(Vm& vm)
{
    std::vector<Event> due;
    due.swap(m_events);
    for (Event& event : due) {
        if (!event.target) {
            vm.host().trace(event.method);
            continue;
        }
        if (event.delivery == Delivery::Broadcast)
            event.args.insert(event.args.begin(), Value(event.method));
        const std::string method = event.delivery == Delivery::Broadcast ? "broadcastMessage" : event.method;
        vm.runHandler(event.target, method, event.args);
    }
    return !due.empty();
}

void HostServices::unload(Vm& vm)
{
    // Only an XML value's text can run a script here. One that throws gives
    // the text a failed conversion gives and is told as uncaught when the
    // writing is done (Vm::throwHeld); one stopped by a limit costs the
    // objects not yet written, never the player.
    try {
        m_sharedObjects.flushAll(vm);
    } catch (const VmError& error) {
        vm.host().diagnostic(std::string("shared objects not all written: ") + error.what());
    }
}

void HostServices::trace(Tracer& tracer) const
{
    m_sharedObjects.trace(tracer);
    for (const auto& [object, work] : m_busy)
        tracer.mark(object);
    for (const auto& [name, connection] : m_localConnections)
        tracer.mark(connection);
    for (const Event& event : m_events) {
        tracer.mark(event.target);
        for (const Value& value : event.args)
            tracer.mark(value);
    }
}

} // namespace vdn::avm1
