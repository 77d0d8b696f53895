#include "engine/avm1/SharedObjectStore.h"

namespace vdn::avm1 {

std::optional<std::vector<std::uint8_t>> MemorySharedObjectStore::load(std::string_view path)
{
    if (auto found = m_files.find(path); found != m_files.end())
        return found->second;
    return std::nullopt;
}

bool MemorySharedObjectStore::save(std::string_view path, std::span<const std::uint8_t> bytes)
{
    m_files.insert_or_assign(std::string(path), std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    return true;
}

void MemorySharedObjectStore::remove(std::string_view path)
{
    if (auto found = m_files.find(path); found != m_files.end())
        m_files.erase(found);
}

std::uint64_t MemorySharedObjectStore::domainBytes(std::string_view domain, std::string_view except)
{
    std::uint64_t total = 0;
    for (const auto& [path, bytes] : m_files) {
        const bool inDomain = path.size() > domain.size() && path.starts_with(domain) && path[domain.size()] == '/';
        if (inDomain && path != except)
            total += bytes.size();
    }
    return total;
}

} // namespace vdn::avm1
