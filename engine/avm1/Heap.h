#pragma once

#include "engine/avm1/Value.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace vdn::avm1 {

class Tracer;

// Everything the heap owns: objects and scopes. Cells point at each other
// freely (prototype and scope cycles are the norm in scripts), so they are
// reclaimed by tracing, not by counting.
class GcCell {
public:
    virtual ~GcCell() = default;
    virtual void trace(Tracer& tracer) const = 0;
    // The bytes the cell stands for: itself, what it owns, and the native
    // object it fronts while that is there. The heap weighs a cell when it
    // is made and again at each collection, so what a cell grows by in
    // between counts from the next.
    [[nodiscard]] virtual std::size_t footprint() const { return m_size; }

private:
    friend class Heap;
    friend class Tracer;
    bool m_marked = false;
    std::uint32_t m_size = 0; // of its own type, as made
};

// Marks what it is shown and keeps it to be traced. A cell shown is looked
// at only some cells later, having been asked for from memory meanwhile: in
// a large heap nearly every cell is a cache miss, and the misses of the
// cells in flight then overlap instead of each waiting on the last.
class Tracer {
public:
    void mark(const GcCell* cell)
    {
        if (!cell)
            return;
        __builtin_prefetch(cell);
        const GcCell* due = m_inFlight[m_next];
        m_inFlight[m_next] = cell;
        m_next = (m_next + 1) % InFlight;
        if (due)
            visit(due);
    }
    // Defined with Object, which a value holds (Object.cpp).
    void mark(const Value& value);

private:
    friend class Heap;
    static constexpr std::size_t InFlight = 16;

    void visit(const GcCell* cell)
    {
        if (!cell->m_marked) {
            const_cast<GcCell*>(cell)->m_marked = true;
            m_pending.push_back(cell);
        }
    }
    // Visits the cells still in flight; false when there were none.
    bool land();

    std::array<const GcCell*, InFlight> m_inFlight{};
    std::size_t m_next = 0;
    std::vector<const GcCell*> m_pending;
};

// Owns every cell. A collection may only run at a point where no C++ code
// holds a cell outside the roots (between two runs of the VM): cells are
// not pinned by the C++ stack.
class Heap {
public:
    template <typename T, typename... Args>
    T* make(Args&&... args)
    {
        auto cell = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = cell.get();
        raw->m_size = sizeof(T);
        const std::size_t bytes = raw->footprint();
        m_cells.push_back(std::move(cell));
        ++m_allocatedSinceCollect;
        m_bytes += bytes;
        m_bytesSinceCollect += bytes;
        return raw;
    }

    // Frees every cell not reachable from what `markRoots` marks.
    void collect(const std::function<void(Tracer&)>& markRoots);

    [[nodiscard]] std::size_t cellCount() const { return m_cells.size(); }
    [[nodiscard]] std::size_t allocatedSinceCollect() const { return m_allocatedSinceCollect; }
    // What the cells weigh (GcCell::footprint), the ones made since the
    // last collection among them.
    [[nodiscard]] std::size_t bytes() const { return m_bytes; }
    [[nodiscard]] std::size_t bytesSinceCollect() const { return m_bytesSinceCollect; }

private:
    std::vector<std::unique_ptr<GcCell>> m_cells;
    std::size_t m_allocatedSinceCollect = 0;
    std::size_t m_bytes = 0;
    std::size_t m_bytesSinceCollect = 0;
};

} // namespace vdn::avm1
