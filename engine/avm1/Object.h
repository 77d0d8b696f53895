#pragma once

#include "engine/avm1/Heap.h"
#include "engine/avm1/Name.h"
#include "engine/avm1/Value.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vdn::avm1 {

class Vm;
class FunctionObject;

// The attribute bits of a property, as ASSetPropFlags takes them. The version
// bits hide a property from the reads of movies older than that version
// (the built-ins of later players read undefined in old movies); such a
// property is still owned, listed by for..in, deleted, and replaced by a
// write, which makes a plain property of it again.
namespace PropertyFlag {
constexpr std::uint16_t DontEnum = 1 << 0;
constexpr std::uint16_t DontDelete = 1 << 1;
constexpr std::uint16_t ReadOnly = 1 << 2;
// Ours, not a player bit: the few globals SWF 4 movies do not have.
constexpr std::uint16_t Version5 = 1 << 3;
constexpr std::uint16_t Version6 = 1 << 7;
constexpr std::uint16_t Version7 = 1 << 10;
constexpr std::uint16_t Version8 = 1 << 12;
constexpr std::uint16_t Version9 = 1 << 13;
constexpr std::uint16_t Version10 = 1 << 14;
constexpr std::uint16_t Hidden = DontEnum | DontDelete;
} // namespace PropertyFlag

struct Property {
    Name name;
    Value value;
    // Set by addProperty: reads and writes call these instead of using value.
    FunctionObject* getter = nullptr;
    FunctionObject* setter = nullptr;
    std::uint16_t flags = 0;
    // Told apart from any property made before or after, even of the same
    // name on the same object: how deep its calls nest is counted by it.
    std::uint64_t identity = 0;
    // The next property whose name differs from this one only in letter case.
    std::int32_t nextSameKey = -1;
    // Deleted; the slot goes when the table is next compacted.
    bool removed = false;

    [[nodiscard]] bool isAccessor() const { return getter != nullptr; }
};

// An ActionScript object: an ordered table of properties and a prototype.
// Names are looked up case-insensitively for movies before SWF 7 and exactly
// from SWF 7 on. Property names are interned, so either lookup compares
// pointers: a small table is scanned, a larger one has an index from each
// folded name to the first property of that name, chained to the others
// that differ from it only in letter case. Kinds with properties of their
// own making (arrays, movie clips) override the hooks.
class Object : public GcCell {
public:
    explicit Object(Object* prototype) : m_prototype(prototype) {}

    [[nodiscard]] Object* prototype() const { return m_prototype; }
    void setPrototype(Object* prototype) { m_prototype = prototype; }
    // __proto__ is the link to the prototype, read and written as a
    // property: its name folds before SWF 7 as any other; a script's write
    // goes through the object's watcher of the name first; ASSetPropFlags
    // gives it flags (DontEnum and DontDelete at first): ReadOnly keeps the
    // link, and once DontDelete is cleared a delete takes it away, so the
    // object inherits nothing and __proto__ reads undefined. A value that is
    // no object is kept there but links nothing.
    [[nodiscard]] static bool namesPrototype(std::string_view name, bool caseSensitive);
    [[nodiscard]] std::uint16_t prototypeFlags() const { return m_prototypeFlags; }
    void setPrototypeFlags(std::uint16_t flags) { m_prototypeFlags = flags; }

    // What typeof says: "object", "function", "movieclip".
    [[nodiscard]] virtual const char* typeOfName() const { return "object"; }
    // The value valueOf gives for the wrapper kinds (Number, String, Boolean,
    // Date); undefined for the rest.
    [[nodiscard]] virtual Value primitiveValue() const { return m_nativePart ? m_nativePart->primitiveValue() : Value(); }
    // Dates convert to strings first in `+` and comparisons.
    [[nodiscard]] virtual bool isDate() const { return m_nativePart && m_nativePart->isDate(); }
    [[nodiscard]] virtual bool isStageObject() const { return false; }
    // Who answers reads through this object: itself, or for the object of
    // a display object that left the stage, the one now at its path, or
    // nobody (null), as a reference in Flash Player goes by the path.
    [[nodiscard]] virtual Object* answeringObject() { return this; }

    // --- The full lookup rules of the language. ---
    // Own properties, the kind's own, then the prototype chain; getters run
    // with this object as `this`; at the end `__resolve` is asked.
    // Each takes a name as text or interned; the interned form saves
    // finding the text in the table of names.
    Value get(Vm& vm, std::string_view name);
    Value get(Vm& vm, const Name& name);
    // A read-only property keeps its value; a setter found on the chain runs;
    // a watcher may change the value; otherwise the property is created here.
    void set(Vm& vm, std::string_view name, const Value& value);
    void set(Vm& vm, const Name& name, const Value& value);
    [[nodiscard]] bool has(Vm& vm, std::string_view name);
    [[nodiscard]] bool has(Vm& vm, const Name& name);
    // has and get in one walk of the chain: the value into `out` when the
    // chain has the name (without asking __resolve), false when it has not.
    [[nodiscard]] bool lookup(Vm& vm, std::string_view name, Value& out);
    [[nodiscard]] bool lookup(Vm& vm, const Name& name, Value& out);
    [[nodiscard]] bool hasOwn(Vm& vm, std::string_view name);
    [[nodiscard]] bool hasOwn(Vm& vm, const Name& name);
    // False when there is no such property or it is DontDelete.
    bool remove(Vm& vm, std::string_view name);
    // The enumerable names of this object and its chain, as for..in visits
    // them (the most recently added first).
    [[nodiscard]] std::vector<std::string> enumerableNames(Vm& vm);

    // --- The table itself, for built-ins and the kinds. ---
    [[nodiscard]] Property* findOwn(std::string_view name, bool caseSensitive);
    [[nodiscard]] Property* findOwn(const Name& name, bool caseSensitive);
    // Adds or replaces a plain property with these flags.
    void defineValue(std::string_view name, const Value& value, std::uint16_t flags = 0);
    void defineValue(const Name& name, const Value& value, std::uint16_t flags = 0);
    void defineAccessor(std::string_view name, FunctionObject* getter, FunctionObject* setter,
                        std::uint16_t flags = 0);
    bool removeOwn(std::string_view name, bool caseSensitive);
    // In the order they were added; skip the ones marked removed.
    [[nodiscard]] const std::vector<Property>& ownProperties() const { return m_properties; }
    [[nodiscard]] std::vector<Property>& ownProperties() { return m_properties; }

    // The prototypes of the interfaces ImplementsOp gave the class this
    // object is the prototype of (ClassRelations.h), and whether it gave any.
    [[nodiscard]] const std::vector<Object*>& interfaces() const { return m_interfaces; }
    [[nodiscard]] bool hasInterfaces() const { return m_hasInterfaces; }
    void setInterfaces(std::vector<Object*> interfaces)
    {
        m_interfaces = std::move(interfaces);
        m_hasInterfaces = true;
    }

    // The state of a built-in class that super() gave this plain object
    // (NativeState.h): its hooks answer for this object's. Null for none.
    [[nodiscard]] Object* nativePart() const { return m_nativePart; }
    void setNativePart(Object* part)
    {
        m_nativePart = part;
        part->becomePartOf(this);
    }

    void addWatcher(std::string_view name, FunctionObject* callback, const Value& userData);
    bool removeWatcher(std::string_view name, bool caseSensitive);

    void trace(Tracer& tracer) const override;
    // With its table of properties and their index.
    [[nodiscard]] std::size_t footprint() const override;

protected:
    // Hooks for kinds with properties outside the table. lookupExtra runs
    // after the table missed; assignExtra runs first on every write and
    // returns true when it took the value.
    virtual bool lookupExtra(Vm& vm, std::string_view name, Value& out);
    virtual bool assignExtra(Vm& vm, std::string_view name, const Value& value);
    virtual bool removeExtra(Vm& vm, std::string_view name);
    // Enumerable names of the kind's own making, in visiting order, after
    // the table's.
    virtual void extraNames(Vm& vm, std::vector<std::string>& names);
    // Told when this object becomes the native part of `holder`.
    virtual void becomePartOf(Object*) {}

private:
    struct Watcher {
        std::string name;
        FunctionObject* callback;
        Value userData;
        // Counts the callback's nesting while the name has no property.
        std::uint64_t identity;
    };
    // A name as the table compares it: its interned text (null when the
    // text is interned nowhere, so no property has it), its folded twin,
    // and its text for the hooks.
    struct Key {
        const SharedText* exact = nullptr;
        const SharedText* folded = nullptr;
        std::string_view text;
    };
    static Key keyOf(const Name& name) { return {name.key(), name.foldedKey(), name.text()}; }
    // Finds the text's names without interning it: a lookup of a name
    // nothing has makes no entry.
    static Key keyOf(std::string_view text, bool caseSensitive, Name& exact, Name& folded);
    static bool namesPrototype(const Key& key, bool caseSensitive);
    void setPrototypeLink(Vm& vm, const Value& value);

    Property* findOwn(const Key& key, bool caseSensitive);
    // The own property (or accessor) this name reaches, visible to `version`.
    Property* findVisible(Vm& vm, const Key& key);
    Value get(Vm& vm, const Key& key);
    bool has(Vm& vm, const Key& key);
    bool hasOwn(Vm& vm, const Key& key);
    bool lookup(Vm& vm, const Key& key, Value& out);
    // The chain from this object, as get reads it before __resolve.
    bool lookupChain(Vm& vm, const Key& key, Value& out);
    bool removeOwn(const Key& key, bool caseSensitive);
    // What the watcher of `name` makes of a write, or the value as given;
    // `property` is the identity of the property written, 0 for none yet.
    Value applyWatcher(Vm& vm, std::string_view name, std::uint64_t property, const Value& oldValue,
                       const Value& newValue);
    // A write to an accessor of this object or its chain.
    void setThroughAccessor(Vm& vm, const Key& key, Object* holder, Property* accessor, const Value& value);
    // Puts a property at the end of the table and links it into the index.
    void append(Property property);
    void link(std::size_t index);
    void indexAll();
    // Drops the removed properties from the table.
    void rebuildIndex();

    // Tables this small are scanned; past it they keep an index.
    static constexpr std::size_t ScannedSize = 8;

    Object* m_prototype;
    std::uint16_t m_prototypeFlags = PropertyFlag::Hidden;
    std::vector<Property> m_properties;
    bool m_indexed = false;
    std::unordered_map<const SharedText*, std::int32_t> m_index;
    std::size_t m_removedCount = 0;
    std::vector<Watcher> m_watchers;
    std::vector<Object*> m_interfaces;
    bool m_hasInterfaces = false;
    Object* m_nativePart = nullptr;
};

// The object as the built-in kind, itself or its native part; null when
// it is neither.
template <typename Kind>
[[nodiscard]] Kind* nativeAs(Object* object)
{
    if (!object)
        return nullptr;
    if (auto* kind = dynamic_cast<Kind*>(object))
        return kind;
    return dynamic_cast<Kind*>(object->nativePart());
}

template <typename Kind>
[[nodiscard]] Kind* nativeAs(const Value& value)
{
    return nativeAs<Kind>(value.objectOrNull());
}

// Whether a property with these flags exists for a movie of this version.
[[nodiscard]] bool visibleToVersion(std::uint16_t flags, int swfVersion);

} // namespace vdn::avm1
