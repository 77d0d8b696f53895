#pragma once

#include "engine/avm1/SharedObjectStore.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace vdn::avm1 {

class Object;
class Tracer;
class Vm;

// The local shared objects a movie has opened, each the one script object
// for its path, with its data read from the store when first opened.
class SharedObjects {
public:
    enum class FlushResult { Written, TooLarge, Failed };

    // Flash Player's default allowance for one domain: 100 kB.
    static constexpr std::uint64_t DefaultDomainLimit = 100 * 1024;

    void setStore(std::shared_ptr<SharedObjectStore> store) { m_store = std::move(store); }
    void setDomainLimit(std::uint64_t bytes) { m_domainLimit = bytes; }

    // The object for this path, made (with `prototype`) and filled from the
    // store on first use. name: the object's name as the movie gave it.
    Object* open(Vm& vm, const std::string& path, const std::string& name, Object* prototype);
    // Writes the object's data; an object with no data takes its file away.
    // minimumBytes: the space the movie asks to have, counted against the
    // domain's allowance as the data are.
    FlushResult flush(Vm& vm, Object* sharedObject, double minimumBytes = 0);
    // Empties the data and takes the file away.
    void clear(Vm& vm, Object* sharedObject);
    // The bytes the data take in their file.
    [[nodiscard]] std::size_t size(Vm& vm, Object* sharedObject);
    // Writes every open object, as the player does when the movie goes.
    void flushAll(Vm& vm);

    void trace(Tracer& tracer) const;

private:
    struct Entry {
        std::string name;
        Object* object;
    };
    SharedObjectStore& store();
    // The path of an object this registry made, or nullptr.
    const std::string* pathOf(const Object* sharedObject) const;
    [[nodiscard]] static Object* dataOf(Object* sharedObject);

    std::shared_ptr<SharedObjectStore> m_store;
    std::uint64_t m_domainLimit = DefaultDomainLimit;
    std::map<std::string, Entry> m_open;
};

} // namespace vdn::avm1
