#include "engine/avm1/Loads.h"

#include "engine/avm1/Heap.h"
#include "engine/avm1/Vm.h"
#include "engine/core/MovieContext.h"

#include <utility>

namespace vdn::avm1 {

Loads::Loads() : m_self(std::make_shared<Loads*>(this)) {}

Loads::~Loads() = default;

std::optional<std::uint64_t> Loads::add(Vm& vm, Pending pending)
{
    m_vm = &vm;
    if (!m_loader)
        return std::nullopt;
    if (!pending.target.empty())
        std::erase_if(m_pending, [&pending](const auto& entry) { return entry.second.target == pending.target; });
    if (m_onTheirWay >= MaximumPendingLoads)
        return std::nullopt;
    ++m_onTheirWay;
    const std::uint64_t id = m_nextId++;
    m_pending.emplace(id, std::move(pending));
    return id;
}

bool Loads::start(Vm& vm, Object* owner, core::ResourceRequest request, Answer answer, Object* companion,
                  std::string target)
{
    const std::optional<std::uint64_t> id = add(vm, Pending{owner, companion, std::move(answer), std::move(target), {}});
    if (!id)
        return false;
    std::weak_ptr<Loads*> self = m_self;
    m_loader->fetch(std::move(request), [self, id = *id](core::ResourceResponse response) {
        if (const auto loads = self.lock())
            (*loads)->answer(id, response);
    });
    return true;
}

bool Loads::startArriving(Vm& vm, Object* owner, core::ResourceRequest request, Arrival arrival, Answer answer,
                          Object* companion, std::string target)
{
    const std::optional<std::uint64_t> id =
        add(vm, Pending{owner, companion, std::move(answer), std::move(target), std::move(arrival)});
    if (!id)
        return false;
    std::weak_ptr<Loads*> self = m_self;
    m_loader->fetchArriving(
        std::move(request),
        [self, id = *id](std::span<const std::uint8_t> bytes, std::size_t expectedTotal) {
            if (const auto loads = self.lock())
                (*loads)->arrive(id, bytes, expectedTotal);
        },
        [self, id = *id](core::ResourceResponse response) {
            if (const auto loads = self.lock())
                (*loads)->answer(id, response);
        });
    return true;
}

void Loads::arrive(std::uint64_t id, std::span<const std::uint8_t> bytes, std::size_t expectedTotal)
{
    const auto it = m_pending.find(id);
    if (it == m_pending.end() || !it->second.arrival)
        return;
    // A copy: the script the arrival runs may cancel the load.
    const Pending pending = it->second;
    m_vm->runGuarded("load", [&] { pending.arrival(*m_vm, pending.owner, bytes, expectedTotal); });
}

void Loads::answer(std::uint64_t id, const core::ResourceResponse& response)
{
    --m_onTheirWay;
    const auto it = m_pending.find(id);
    if (it == m_pending.end())
        return;
    Pending pending = std::move(it->second);
    m_pending.erase(it);
    m_vm->runGuarded("load", [&] { pending.answer(*m_vm, pending.owner, response); });
}

void Loads::cancel(const Object* owner)
{
    std::erase_if(m_pending, [owner](const auto& entry) {
        return entry.second.owner == owner || entry.second.companion == owner;
    });
}

bool Loads::pending(const Object* owner) const
{
    for (const auto& [id, load] : m_pending)
        if (load.owner == owner)
            return true;
    return false;
}

void Loads::afterFirstFrames(std::vector<Object*> keep, std::function<void(Vm&)> then,
                             std::function<bool()> waiting)
{
    m_afterFirstFrames.push_back({std::move(keep), std::move(then), std::move(waiting)});
}

void Loads::firstFramesDue(Vm& vm, core::MovieContext& context)
{
    if (m_afterFirstFrames.empty())
        return;
    context.runQueuedActions();
    std::vector<AfterFirstFrames> due;
    for (AfterFirstFrames& entry : std::exchange(m_afterFirstFrames, {}))
        (entry.waiting && entry.waiting() ? m_afterFirstFrames : due).push_back(std::move(entry));
    for (auto ready = due.rbegin(); ready != due.rend(); ++ready)
        vm.runGuarded("load", [&] { ready->then(vm); });
}

void Loads::markRoots(Tracer& tracer) const
{
    for (const AfterFirstFrames& waiting : m_afterFirstFrames)
        for (Object* kept : waiting.keep)
            tracer.mark(kept);
    for (const auto& [id, load] : m_pending) {
        tracer.mark(load.owner);
        tracer.mark(load.companion);
    }
}

} // namespace vdn::avm1
