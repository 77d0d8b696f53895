#include "engine/avm1/Heap.h"


namespace vdn::avm1 {

void Tracer::mark(const GcCell* cell)
{
    if (cell && !cell->m_marked) {
        const_cast<GcCell*>(cell)->m_marked = true;
        m_pending.push_back(cell);
    }
}

void Heap::collect(const std::function<void(Tracer&)>& markRoots)
{
    Tracer tracer;
    markRoots(tracer);
    while (!tracer.m_pending.empty()) {
        const GcCell* cell = tracer.m_pending.back();
        tracer.m_pending.pop_back();
        cell->trace(tracer);
    }
    // One pass frees the unmarked cells, unmarks the others and closes up
    // the table in its order.
    std::size_t kept = 0;
    for (auto& cell : m_cells) {
        if (!cell->m_marked) {
            cell.reset();
            continue;
        }
        cell->m_marked = false;
        if (&m_cells[kept] != &cell)
            m_cells[kept] = std::move(cell);
        ++kept;
    }
    m_cells.resize(kept);
    m_allocatedSinceCollect = 0;
}

} // namespace vdn::avm1
