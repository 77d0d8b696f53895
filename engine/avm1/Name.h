#pragma once

#include "engine/avm1/SharedText.h"

#include <string>
#include <string_view>

namespace vdn::avm1 {

class Value;

// The thread's table of names, made on the first interning.
inline thread_local NameTable* currentNameTable = nullptr;

// A property or variable name, interned: each text has one SharedText per
// thread while anything holds it, so two names are the same name exactly
// when they hold the same text, and the same name for movies before SWF 7
// (letter case aside) when their folded twins are the same. Whether a name
// is a path is worked out once, when it is interned.
//
// The table is the thread's rather than a VM's: objects define properties
// without a VM at hand, and values move between the VMs of one player. It
// holds only names something still holds, so a movie making names without
// end grows it no more than it grows its own objects.
class Name {
public:
    Name() = default;
    // The interned name of this text, interning it if it is new.
    static Name intern(std::string_view text);
    // A string value's name: the value's own text when it is interned
    // already (a constant, a literal, a name read before), else as intern.
    // Defined beside Value.
    static inline Name of(const Value& stringValue);
    // The name of this text if one is interned now; empty otherwise, and
    // then no property anywhere has this exact name.
    static Name find(std::string_view text);

    Name(const Name& other) : m_text(other.m_text)
    {
        if (m_text)
            ++m_text->references;
    }
    Name(Name&& other) noexcept : m_text(other.m_text) { other.m_text = nullptr; }
    Name& operator=(Name other) noexcept
    {
        std::swap(m_text, other.m_text);
        return *this;
    }
    ~Name()
    {
        if (m_text)
            releaseText(m_text);
    }

    [[nodiscard]] bool empty() const { return m_text == nullptr; }
    [[nodiscard]] const std::string& text() const { return m_text->text; }
    [[nodiscard]] bool isPath() const { return m_text->pathName; }
    // What identifies the name: exactly, and with letter case folded.
    [[nodiscard]] const SharedText* key() const { return m_text; }
    [[nodiscard]] const SharedText* foldedKey() const { return m_text ? m_text->folded : nullptr; }
    [[nodiscard]] bool sameAs(const Name& other, bool caseSensitive) const
    {
        return caseSensitive ? m_text == other.m_text : foldedKey() == other.foldedKey();
    }
    friend bool operator==(const Name& a, const Name& b) { return a.m_text == b.m_text; }

private:
    friend class Value;
    static Name ofUninterned(SharedText* text);

    // Takes over one count of an interned text.
    explicit Name(SharedText* adopted) : m_text(adopted) {}

    SharedText* m_text = nullptr;
};

} // namespace vdn::avm1
