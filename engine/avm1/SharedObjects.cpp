#include "engine/avm1/SharedObjects.h"

#include "engine/avm1/Amf0.h"
#include "engine/avm1/Heap.h"
#include "engine/avm1/SharedObjectPath.h"
#include "engine/avm1/SolFile.h"
#include "engine/avm1/Vm.h"

#include <algorithm>

namespace vdn::avm1 {

SharedObjectStore& SharedObjects::store()
{
    if (!m_store)
        m_store = std::make_shared<MemorySharedObjectStore>();
    return *m_store;
}

Object* SharedObjects::open(Vm& vm, const std::string& path, const std::string& name, Object* prototype)
{
    if (auto found = m_open.find(path); found != m_open.end())
        return found->second.object;
    Object* sharedObject = vm.heap().make<Object>(prototype);
    Object* data = vm.newObject();
    sharedObject->defineValue("data", Value(data), PropertyFlag::DontDelete);
    m_open.emplace(path, Entry{name, sharedObject});
    if (const auto bytes = store().load(path)) {
        try {
            readSolFile(vm, *bytes, data);
        } catch (const Amf0Error& error) {
            // A damaged file gives what could be read; the next flush
            // replaces it.
            vm.host().diagnostic("shared object " + path + ": " + error.what());
        }
    }
    return sharedObject;
}

const std::string* SharedObjects::pathOf(const Object* sharedObject) const
{
    for (const auto& [path, entry] : m_open)
        if (entry.object == sharedObject)
            return &path;
    return nullptr;
}

namespace {

bool hasStoredData(Object* data)
{
    const auto& properties = data->ownProperties();
    return std::any_of(properties.begin(), properties.end(), &Amf0Writer::isStoredProperty);
}

} // namespace

Object* SharedObjects::dataOf(Object* sharedObject)
{
    const Property* data = sharedObject->findOwn("data", true);
    return data && !data->isAccessor() ? data->value.objectOrNull() : nullptr;
}

SharedObjects::FlushResult SharedObjects::flush(Vm& vm, Object* sharedObject, double minimumBytes)
{
    const std::string* path = pathOf(sharedObject);
    Object* data = dataOf(sharedObject);
    if (!path || !data)
        return FlushResult::Failed;
    if (!hasStoredData(data)) {
        store().remove(*path);
        return FlushResult::Written;
    }
    const std::vector<std::uint8_t> file = writeSolFile(vm, m_open.at(*path).name, data);
    const double wanted = std::max(static_cast<double>(file.size()), minimumBytes);
    const double used = static_cast<double>(store().domainBytes(sharedObjectDomain(*path), *path));
    // Past the allowance the player would ask the user for more; nobody is
    // asked here, so the answer is no.
    if (!(used + wanted <= static_cast<double>(m_domainLimit)))
        return FlushResult::TooLarge;
    return store().save(*path, file) ? FlushResult::Written : FlushResult::Failed;
}

void SharedObjects::clear(Vm& vm, Object* sharedObject)
{
    const std::string* path = pathOf(sharedObject);
    if (!path)
        return;
    store().remove(*path);
    sharedObject->defineValue("data", Value(vm.newObject()), PropertyFlag::DontDelete);
}

std::size_t SharedObjects::size(Vm& vm, Object* sharedObject)
{
    const std::string* path = pathOf(sharedObject);
    Object* data = dataOf(sharedObject);
    if (!path || !data || !hasStoredData(data))
        return 0;
    return writeSolFile(vm, m_open.at(*path).name, data).size();
}

void SharedObjects::flushAll(Vm& vm)
{
    for (auto& [path, entry] : m_open) {
        if (flush(vm, entry.object) != FlushResult::Written)
            vm.host().diagnostic("shared object " + path + " could not be kept");
    }
}

void SharedObjects::trace(Tracer& tracer) const
{
    for (const auto& [path, entry] : m_open)
        tracer.mark(entry.object);
}

} // namespace vdn::avm1
