#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vdn::avm1 {

// Where a player keeps the local shared objects of its movies. A path is
// "<domain>/<movie path>/<name>", made by sharedObjectPath: segments of the
// characters a name may have, none empty, "." or "..", so a store that puts
// it under its own root keeps every movie inside it.
class SharedObjectStore {
public:
    virtual ~SharedObjectStore() = default;

    // The stored file, or nothing when there is none.
    [[nodiscard]] virtual std::optional<std::vector<std::uint8_t>> load(std::string_view path) = 0;
    // Replaces the file whole; false when it could not be written, the old
    // one then staying as it was.
    virtual bool save(std::string_view path, std::span<const std::uint8_t> bytes) = 0;
    virtual void remove(std::string_view path) = 0;
    // The bytes the domain's files take, leaving out the one at `except`
    // (the one about to be replaced).
    [[nodiscard]] virtual std::uint64_t domainBytes(std::string_view domain, std::string_view except) = 0;
};

// A store that forgets when the player goes: for a VM with no player
// around it, and the tests.
class MemorySharedObjectStore final : public SharedObjectStore {
public:
    [[nodiscard]] std::optional<std::vector<std::uint8_t>> load(std::string_view path) override;
    bool save(std::string_view path, std::span<const std::uint8_t> bytes) override;
    void remove(std::string_view path) override;
    [[nodiscard]] std::uint64_t domainBytes(std::string_view domain, std::string_view except) override;

    [[nodiscard]] const std::map<std::string, std::vector<std::uint8_t>, std::less<>>& files() const
    {
        return m_files;
    }

private:
    std::map<std::string, std::vector<std::uint8_t>, std::less<>> m_files;
};

} // namespace vdn::avm1
