#include "engine/avm1/Object.h"

#include "engine/avm1/CaseInsensitive.h"
#include "engine/avm1/FunctionObject.h"
#include "engine/avm1/SizeLimits.h"
#include "engine/avm1/Vm.h"
#include "engine/avm1/VmError.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <iterator>
#include <unordered_set>

namespace vdn::avm1 {

void Tracer::mark(const Value& value)
{
    if (value.isObject())
        mark(value.asObject());
}

namespace {

bool sameName(std::string_view a, std::string_view b, bool caseSensitive)
{
    return caseSensitive ? a == b : equalsIgnoringCase(a, b);
}

// Held for the thread's life, so a name is __proto__ exactly when its
// text is this one: the check on every read and write compares pointers.
const Name& protoName()
{
    thread_local const Name proto = Name::intern("__proto__");
    return proto;
}

const SharedText* protoKey()
{
    return protoName().key();
}

// A prototype chain longer than this is taken as a cycle made by a script
// (`a.__proto__ = a`), which would otherwise hang every lookup.
constexpr int MaximumPrototypeDepth = 256;

// How deep a property's own calls nest, as in Flash Player. The calls of
// its getter, its setter and its watcher count together, each property
// apart (one on a prototype is one property, whatever object it is reached
// through; one deleted and made again is a new one), up to 65 nested: a
// getter and a setter that call each other run 33 and 32 deep, one that
// calls only itself 65. Once 65 are nested, a read of the property calls
// nothing and answers the value it holds, and a write calls nothing and
// stores the value. A write the calls took also stores, once they are
// done, what the watcher made of it: the value an accessor holds is what
// its outermost write gave.
constexpr int NestedPropertyCalls = 65;

std::uint64_t newIdentity()
{
    static std::atomic<std::uint64_t> last{0};
    return ++last;
}

bool atNestingLimit(Vm& vm, std::uint64_t property)
{
    return std::count(vm.propertyCalls().begin(), vm.propertyCalls().end(), property) >= NestedPropertyCalls;
}

// Counts one call of a property while it runs, however it ends.
class PropertyCallLevel {
public:
    PropertyCallLevel(Vm& vm, std::uint64_t property) : m_vm(vm) { m_vm.propertyCalls().push_back(property); }
    ~PropertyCallLevel() { m_vm.propertyCalls().pop_back(); }
    PropertyCallLevel(const PropertyCallLevel&) = delete;
    PropertyCallLevel& operator=(const PropertyCallLevel&) = delete;

private:
    Vm& m_vm;
};

} // namespace

bool visibleToVersion(std::uint16_t flags, int swfVersion)
{
    if ((flags & PropertyFlag::Version5) && swfVersion < 5)
        return false;
    if ((flags & PropertyFlag::Version6) && swfVersion < 6)
        return false;
    if ((flags & PropertyFlag::Version7) && swfVersion < 7)
        return false;
    if ((flags & PropertyFlag::Version8) && swfVersion < 8)
        return false;
    if ((flags & PropertyFlag::Version9) && swfVersion < 9)
        return false;
    if ((flags & PropertyFlag::Version10) && swfVersion < 10)
        return false;
    return true;
}

Object::Key Object::keyOf(std::string_view text, bool caseSensitive, Name& exact, Name& folded)
{
    exact = Name::find(text);
    if (!exact.empty())
        return keyOf(exact);
    if (caseSensitive)
        return {nullptr, nullptr, text};
    // No text is interned exactly so, but one may be that differs only in
    // letter case: its folded twin is interned too.
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), &lowerAscii);
    folded = Name::find(lower);
    return {nullptr, folded.key(), text};
}

Property* Object::findOwn(const Key& key, bool caseSensitive)
{
    const SharedText* wanted = caseSensitive ? key.exact : key.folded;
    if (!wanted)
        return nullptr;
    if (!m_indexed) {
        for (Property& property : m_properties)
            if (!property.removed && (caseSensitive ? property.name.key() : property.name.foldedKey()) == wanted)
                return &property;
        return nullptr;
    }
    auto it = m_index.find(key.folded);
    if (it == m_index.end())
        return nullptr;
    for (std::int32_t i = it->second; i >= 0; i = m_properties[static_cast<std::size_t>(i)].nextSameKey) {
        Property& property = m_properties[static_cast<std::size_t>(i)];
        if (!caseSensitive || property.name.key() == key.exact)
            return &property;
    }
    return nullptr;
}

Property* Object::findOwn(std::string_view name, bool caseSensitive)
{
    Name exact, folded;
    return findOwn(keyOf(name, caseSensitive, exact, folded), caseSensitive);
}

Property* Object::findOwn(const Name& name, bool caseSensitive)
{
    return findOwn(keyOf(name), caseSensitive);
}

Property* Object::findVisible(Vm& vm, const Key& key)
{
    Property* property = findOwn(key, vm.caseSensitive());
    if (property && !visibleToVersion(property->flags, vm.swfVersion()))
        return nullptr;
    return property;
}

void Object::defineValue(std::string_view name, const Value& value, std::uint16_t flags)
{
    defineValue(Name::intern(name), value, flags);
}

void Object::defineValue(const Name& name, const Value& value, std::uint16_t flags)
{
    if (Property* existing = findOwn(name, true)) {
        existing->value = value;
        existing->getter = nullptr;
        existing->setter = nullptr;
        existing->flags = flags;
        return;
    }
    Property property;
    property.name = name;
    property.value = value;
    property.flags = flags;
    append(std::move(property));
}

void Object::append(Property property)
{
    if (m_properties.size() >= MaximumOwnProperties)
        throw VmError(VmErrorKind::SizeLimit, "an object grew past " + std::to_string(MaximumOwnProperties)
                                                  + " properties");
    property.nextSameKey = -1;
    property.identity = newIdentity();
    m_properties.push_back(std::move(property));
    if (m_indexed)
        link(m_properties.size() - 1);
    else if (m_properties.size() > ScannedSize)
        indexAll();
}

void Object::link(std::size_t index)
{
    const auto position = static_cast<std::int32_t>(index);
    auto [it, inserted] = m_index.try_emplace(m_properties[index].name.foldedKey(), position);
    if (!inserted) {
        std::int32_t last = it->second;
        while (m_properties[static_cast<std::size_t>(last)].nextSameKey >= 0)
            last = m_properties[static_cast<std::size_t>(last)].nextSameKey;
        m_properties[static_cast<std::size_t>(last)].nextSameKey = position;
    }
}

void Object::indexAll()
{
    m_indexed = true;
    m_index.clear();
    for (std::size_t i = 0; i < m_properties.size(); ++i) {
        m_properties[i].nextSameKey = -1;
        if (!m_properties[i].removed)
            link(i);
    }
}

void Object::defineAccessor(std::string_view name, FunctionObject* getter, FunctionObject* setter,
                            std::uint16_t flags)
{
    // A plain property it replaces keeps its value: the class operators
    // read a prototype as stored (ClassRelations.h).
    Property* property = findOwn(name, true);
    const Value stored = property && !property->isAccessor() ? property->value : Value();
    defineValue(name, stored, flags);
    property = findOwn(name, true);
    property->getter = getter;
    property->setter = setter;
    property->identity = newIdentity();
}

// A removed property stays in the table, unlinked and marked, until
// removed ones make up half of it: deleting one by one (an array shifted in
// a loop) must not copy the whole table each time.
bool Object::removeOwn(std::string_view name, bool caseSensitive)
{
    Name exact, folded;
    return removeOwn(keyOf(name, caseSensitive, exact, folded), caseSensitive);
}

bool Object::removeOwn(const Key& key, bool caseSensitive)
{
    Property* property = findOwn(key, caseSensitive);
    if (!property)
        return false;
    const auto index = static_cast<std::int32_t>(property - m_properties.data());
    if (m_indexed) {
        auto head = m_index.find(property->name.foldedKey());
        if (head->second == index) {
            if (property->nextSameKey >= 0)
                head->second = property->nextSameKey;
            else
                m_index.erase(head);
        } else {
            std::int32_t previous = head->second;
            while (m_properties[static_cast<std::size_t>(previous)].nextSameKey != index)
                previous = m_properties[static_cast<std::size_t>(previous)].nextSameKey;
            m_properties[static_cast<std::size_t>(previous)].nextSameKey = property->nextSameKey;
        }
    }
    property->removed = true;
    property->value = Value();
    property->getter = nullptr;
    property->setter = nullptr;
    property->nextSameKey = -1;
    if (++m_removedCount > 16 && m_removedCount * 2 > m_properties.size())
        rebuildIndex();
    return true;
}

void Object::rebuildIndex()
{
    m_index.clear();
    m_indexed = false;
    std::vector<Property> properties = std::move(m_properties);
    m_properties.clear();
    m_properties.reserve(properties.size() - m_removedCount);
    m_removedCount = 0;
    for (Property& property : properties)
        if (!property.removed)
            append(std::move(property));
}

Value Object::get(Vm& vm, std::string_view name)
{
    Name exact, folded;
    return get(vm, keyOf(name, vm.caseSensitive(), exact, folded));
}

Value Object::get(Vm& vm, const Name& name)
{
    return get(vm, keyOf(name));
}

bool Object::namesPrototype(const Key& key, bool caseSensitive)
{
    return key.exact == protoKey() || (!caseSensitive && key.folded == protoKey());
}

bool Object::namesPrototype(std::string_view name, bool caseSensitive)
{
    Name exact, folded;
    return namesPrototype(keyOf(name, caseSensitive, exact, folded), caseSensitive);
}

Value Object::get(Vm& vm, const Key& key)
{
    // __proto__ holds whatever a script put there; only an object links.
    if (namesPrototype(key, vm.caseSensitive())) {
        if (m_prototype)
            return Value(m_prototype);
        const Property* stored = findOwn(keyOf(protoName()), true);
        return stored ? stored->value : Value();
    }
    Object* answering = answeringObject();
    if (answering != this)
        return answering ? answering->get(vm, key) : Value();
    Value found;
    if (lookupChain(vm, key, found))
        return found;
    if (key.text != "__resolve") {
        Value resolver = get(vm, "__resolve");
        if (auto* function = dynamic_cast<FunctionObject*>(resolver.objectOrNull())) {
            const Value argument(key.text);
            return vm.call(function, Value(this), std::span(&argument, 1));
        }
    }
    return {};
}

bool Object::lookupChain(Vm& vm, const Key& key, Value& out)
{
    Object* holder = this;
    for (int depth = 0; holder; ++depth) {
        if (depth > MaximumPrototypeDepth)
            throw VmError(VmErrorKind::PrototypeChain, "prototype chain too long");
        if (Property* property = holder->findVisible(vm, key)) {
            if (!property->isAccessor() || atNestingLimit(vm, property->identity)) {
                out = property->value;
                return true;
            }
            PropertyCallLevel level(vm, property->identity);
            out = vm.call(property->getter, Value(this), {});
            return true;
        }
        if (holder->lookupExtra(vm, key.text, out))
            return true;
        holder = holder->m_prototype;
    }
    return false;
}

bool Object::lookup(Vm& vm, std::string_view name, Value& out)
{
    Name exact, folded;
    return lookup(vm, keyOf(name, vm.caseSensitive(), exact, folded), out);
}

bool Object::lookup(Vm& vm, const Name& name, Value& out)
{
    return lookup(vm, keyOf(name), out);
}

bool Object::lookup(Vm& vm, const Key& key, Value& out)
{
    // These read through another object (or a slot of their own) while
    // has() asks this one's table: they take the two steps.
    if (namesPrototype(key, vm.caseSensitive()) || answeringObject() != this) {
        if (!has(vm, key))
            return false;
        out = get(vm, key);
        return true;
    }
    return lookupChain(vm, key, out);
}

Value Object::applyWatcher(Vm& vm, std::string_view name, std::uint64_t property, const Value& oldValue,
                           const Value& newValue)
{
    const bool caseSensitive = vm.caseSensitive();
    for (const Watcher& watcher : m_watchers) {
        if (!sameName(watcher.name, name, caseSensitive))
            continue;
        const std::uint64_t identity = property ? property : watcher.identity;
        if (atNestingLimit(vm, identity))
            return newValue;
        // The callback may watch and unwatch, moving the watchers: what it
        // needs is copied first.
        FunctionObject* callback = watcher.callback;
        const std::array<Value, 4> arguments{Value(name), oldValue, newValue, watcher.userData};
        PropertyCallLevel level(vm, identity);
        return vm.call(callback, Value(this), arguments);
    }
    return newValue;
}

void Object::setThroughAccessor(Vm& vm, const Key& key, Object* holder, Property* accessor, const Value& value)
{
    const std::uint64_t identity = accessor->identity;
    if (atNestingLimit(vm, identity)) {
        accessor->value = value;
        return;
    }
    Value stored = value;
    if (holder == this && !m_watchers.empty()) {
        stored = applyWatcher(vm, key.text, identity, accessor->value, value);
        if (!(accessor = findVisible(vm, key)) || accessor->identity != identity)
            return;
    }
    if (FunctionObject* setter = accessor->setter) {
        PropertyCallLevel level(vm, identity);
        vm.call(setter, Value(this), std::span(&stored, 1));
    }
    // The calls may have removed or replaced the accessor.
    accessor = holder->findVisible(vm, key);
    if (accessor && accessor->identity == identity)
        accessor->value = stored;
}

void Object::set(Vm& vm, std::string_view name, const Value& value)
{
    set(vm, Name::intern(name), value);
}

void Object::set(Vm& vm, const Name& name, const Value& value)
{
    const Key key = keyOf(name);
    if (namesPrototype(key, vm.caseSensitive())) {
        setPrototypeLink(vm, value);
        return;
    }
    if (assignExtra(vm, name.text(), value))
        return;
    Value stored = value;
    if (Property* property = findVisible(vm, key)) {
        if (property->isAccessor()) {
            setThroughAccessor(vm, key, this, property, value);
            return;
        }
        if (property->flags & PropertyFlag::ReadOnly)
            return;
        if (!m_watchers.empty()) {
            const Value oldValue = property->value;
            // A watcher that throws leaves the property undefined.
            try {
                stored = applyWatcher(vm, name.text(), property->identity, oldValue, value);
            } catch (const ScriptThrow&) {
                if ((property = findVisible(vm, key)))
                    property->value = Value();
                throw;
            }
            property = findVisible(vm, key);
            if (!property)
                return;
        }
        property->value = stored;
        return;
    }
    int depth = 0;
    // A watcher of a name the object does not have yet is told the value
    // it inherits as the old one.
    Value inheritedValue;
    for (Object* holder = m_prototype; holder; holder = holder->m_prototype) {
        if (++depth > MaximumPrototypeDepth)
            throw VmError(VmErrorKind::PrototypeChain, "prototype chain too long");
        Property* inherited = holder->findVisible(vm, key);
        if (!inherited)
            continue;
        if (inherited->isAccessor()) {
            setThroughAccessor(vm, key, holder, inherited, value);
            return;
        }
        inheritedValue = inherited->value;
        break;
    }
    if (!m_watchers.empty()) {
        try {
            stored = applyWatcher(vm, name.text(), 0, inheritedValue, value);
        } catch (const ScriptThrow&) {
            defineValue(name, Value());
            throw;
        }
    }
    defineValue(name, stored);
}

bool Object::has(Vm& vm, std::string_view name)
{
    Name exact, folded;
    return has(vm, keyOf(name, vm.caseSensitive(), exact, folded));
}

bool Object::has(Vm& vm, const Name& name)
{
    return has(vm, keyOf(name));
}

bool Object::has(Vm& vm, const Key& key)
{
    int depth = 0;
    for (Object* holder = this; holder; holder = holder->m_prototype) {
        if (++depth > MaximumPrototypeDepth)
            throw VmError(VmErrorKind::PrototypeChain, "prototype chain too long");
        if (holder->hasOwn(vm, key))
            return true;
    }
    return false;
}

bool Object::hasOwn(Vm& vm, std::string_view name)
{
    Name exact, folded;
    return hasOwn(vm, keyOf(name, vm.caseSensitive(), exact, folded));
}

bool Object::hasOwn(Vm& vm, const Name& name)
{
    return hasOwn(vm, keyOf(name));
}

bool Object::hasOwn(Vm& vm, const Key& key)
{
    if (findOwn(key, vm.caseSensitive()))
        return true;
    Value ignored;
    return lookupExtra(vm, key.text, ignored);
}

void Object::setPrototypeLink(Vm& vm, const Value& value)
{
    if (m_prototypeFlags & PropertyFlag::ReadOnly)
        return;
    Value stored = value;
    if (!m_watchers.empty())
        stored = applyWatcher(vm, protoName().text(), 0, get(vm, keyOf(protoName())), value);
    m_prototype = stored.objectOrNull();
    if (m_prototype)
        removeOwn(keyOf(protoName()), true);
    else
        defineValue(protoName(), stored, PropertyFlag::Hidden);
}

bool Object::remove(Vm& vm, std::string_view name)
{
    Name exact, folded;
    const Key key = keyOf(name, vm.caseSensitive(), exact, folded);
    if (namesPrototype(key, vm.caseSensitive())) {
        if (m_prototypeFlags & PropertyFlag::DontDelete)
            return false;
        m_prototype = nullptr;
        removeOwn(keyOf(protoName()), true);
        return true;
    }
    Property* property = findOwn(key, vm.caseSensitive());
    if (!property)
        return removeExtra(vm, name);
    if (property->flags & PropertyFlag::DontDelete)
        return false;
    return removeOwn(keyOf(property->name), true);
}

std::vector<std::string> Object::enumerableNames(Vm& vm)
{
    // Each object's names, most recent first, those a nearer object has
    // (enumerable or not) left out; the farthest prototype's come first, as
    // Flash Player pushes the chain's names from this object up and
    // for..in takes them back from the top.
    std::vector<std::vector<std::string>> byHolder;
    // Names that differ in letter case are two names from SWF 7 on.
    std::unordered_set<std::string> seen;
    const bool caseSensitive = vm.caseSensitive();
    auto key = [caseSensitive](std::string name) {
        if (!caseSensitive)
            std::transform(name.begin(), name.end(), name.begin(), &lowerAscii);
        return name;
    };
    int depth = 0;
    for (Object* holder = this; holder; holder = holder->m_prototype) {
        if (++depth > MaximumPrototypeDepth)
            break;
        std::vector<std::string> own;
        for (auto it = holder->m_properties.rbegin(); it != holder->m_properties.rend(); ++it) {
            if (it->removed)
                continue;
            if (it->flags & PropertyFlag::DontEnum) {
                seen.insert(key(it->name.text()));
                continue;
            }
            own.push_back(it->name.text());
        }
        holder->extraNames(vm, own);
        std::vector<std::string>& visible = byHolder.emplace_back();
        for (std::string& name : own)
            if (seen.insert(key(name)).second)
                visible.push_back(std::move(name));
    }
    std::vector<std::string> names;
    for (auto it = byHolder.rbegin(); it != byHolder.rend(); ++it)
        std::move(it->begin(), it->end(), std::back_inserter(names));
    return names;
}

void Object::addWatcher(std::string_view name, FunctionObject* callback, const Value& userData)
{
    for (Watcher& watcher : m_watchers) {
        if (watcher.name == name) {
            watcher.callback = callback;
            watcher.userData = userData;
            return;
        }
    }
    m_watchers.push_back({std::string(name), callback, userData, newIdentity()});
}

bool Object::removeWatcher(std::string_view name, bool caseSensitive)
{
    auto it = std::find_if(m_watchers.begin(), m_watchers.end(),
                           [&](const Watcher& w) { return sameName(w.name, name, caseSensitive); });
    if (it == m_watchers.end())
        return false;
    m_watchers.erase(it);
    return true;
}

// A plain object's own hooks are its native part's, when it has one.
bool Object::lookupExtra(Vm& vm, std::string_view name, Value& out)
{
    return m_nativePart && m_nativePart->lookupExtra(vm, name, out);
}

bool Object::assignExtra(Vm& vm, std::string_view name, const Value& value)
{
    return m_nativePart && m_nativePart->assignExtra(vm, name, value);
}

bool Object::removeExtra(Vm& vm, std::string_view name)
{
    return m_nativePart && m_nativePart->removeExtra(vm, name);
}

void Object::extraNames(Vm& vm, std::vector<std::string>& names)
{
    if (m_nativePart)
        m_nativePart->extraNames(vm, names);
}

std::size_t Object::footprint() const
{
    // A node of the index: its key, its position and the links of the map.
    constexpr std::size_t indexEntryBytes = 40;
    return GcCell::footprint() + m_properties.capacity() * sizeof(Property) + m_index.size() * indexEntryBytes
        + m_watchers.capacity() * sizeof(Watcher) + m_interfaces.capacity() * sizeof(Object*);
}

void Object::trace(Tracer& tracer) const
{
    tracer.mark(m_prototype);
    for (const Property& property : m_properties) {
        tracer.mark(property.value);
        tracer.mark(property.getter);
        tracer.mark(property.setter);
    }
    for (const Object* object : m_interfaces)
        tracer.mark(object);
    tracer.mark(m_nativePart);
    for (const Watcher& watcher : m_watchers) {
        tracer.mark(watcher.callback);
        tracer.mark(watcher.userData);
    }
}

} // namespace vdn::avm1
