#include "engine/avm1/Heap.h"


namespace vdn::avm1 {

bool Tracer::land()
{
    bool any = false;
    for (const GcCell*& cell : m_inFlight) {
        if (cell) {
            visit(cell);
            cell = nullptr;
            any = true;
        }
    }
    return any;
}

void Heap::collect(const std::function<void(Tracer&)>& markRoots)
{
    Tracer tracer;
    markRoots(tracer);
    do {
        while (!tracer.m_pending.empty()) {
            const GcCell* cell = tracer.m_pending.back();
            tracer.m_pending.pop_back();
            cell->trace(tracer);
        }
    } while (tracer.land());
    // One pass frees the unmarked cells, unmarks the others and closes up
    // the table in its order, asking for each cell from memory some cells
    // before it looks at it.
    constexpr std::size_t Ahead = 16;
    std::size_t kept = 0;
    std::size_t bytes = 0;
    for (std::size_t i = 0; i < m_cells.size(); ++i) {
        if (i + Ahead < m_cells.size())
            __builtin_prefetch(m_cells[i + Ahead].get());
        std::unique_ptr<GcCell>& cell = m_cells[i];
        if (!cell->m_marked) {
            cell.reset();
            continue;
        }
        cell->m_marked = false;
        bytes += cell->footprint();
        if (kept != i)
            m_cells[kept] = std::move(cell);
        ++kept;
    }
    m_cells.resize(kept);
    m_allocatedSinceCollect = 0;
    m_bytes = bytes;
    m_bytesSinceCollect = 0;
}

} // namespace vdn::avm1
