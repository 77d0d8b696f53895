#include "engine/avm1/Name.h"

#include "engine/avm1/CaseInsensitive.h"
#include "engine/avm1/Value.h"

#include <algorithm>
#include <unordered_set>

namespace vdn::avm1 {

// The interned texts of one thread, found by their text. A text leaves
// when its last holder drops it (freeText), so the table never holds a
// name nobody uses.
class NameTable {
public:
    SharedText* find(std::string_view text) const
    {
        auto it = m_texts.find(text);
        return it == m_texts.end() ? nullptr : *it;
    }
    void insert(SharedText* text) { m_texts.insert(text); }
    void erase(SharedText* text) { m_texts.erase(text); }

private:
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const
        {
            std::size_t hash = 1469598103934665603ull;
            for (char c : text)
                hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
            return hash;
        }
        std::size_t operator()(const SharedText* text) const { return (*this)(std::string_view(text->text)); }
    };
    struct Equal {
        using is_transparent = void;
        static std::string_view view(std::string_view text) { return text; }
        static std::string_view view(const SharedText* text) { return text->text; }
        template <typename A, typename B>
        bool operator()(const A& a, const B& b) const
        {
            return view(a) == view(b);
        }
    };
    std::unordered_set<SharedText*, Hash, Equal> m_texts;
};

namespace {

// Never destroyed: a string held by a static value may be freed after the
// thread's other statics are gone, and must find its table still there.
NameTable& threadTable()
{
    if (!currentNameTable)
        currentNameTable = new NameTable;
    return *currentNameTable;
}

bool hasCapitals(std::string_view text)
{
    return std::any_of(text.begin(), text.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
}

} // namespace

void freeText(SharedText* text)
{
    if (text->table)
        text->table->erase(text);
    if (text->folded && text->folded != text)
        releaseText(text->folded);
    delete text;
}

namespace {

// Makes a text that no interned one matches the interned one.
void enter(NameTable& table, SharedText* text)
{
    const std::string_view content = text->text;
    text->table = &table;
    text->pathName =
        std::any_of(content.begin(), content.end(), [](char c) { return c == ':' || c == '.' || c == '/'; });
    table.insert(text);
    if (hasCapitals(content)) {
        std::string lower(content);
        std::transform(lower.begin(), lower.end(), lower.begin(), &lowerAscii);
        Name twin = Name::intern(lower);
        text->folded = const_cast<SharedText*>(twin.key());
        ++text->folded->references;
    } else {
        text->folded = text;
    }
}

} // namespace

Name Name::intern(std::string_view text)
{
    NameTable& table = threadTable();
    if (SharedText* found = table.find(text)) {
        ++found->references;
        return Name(found);
    }
    auto* interned = new SharedText(std::string(text));
    enter(table, interned);
    return Name(interned);
}

// A string first used as a name becomes the interned text itself, so
// naming by a string made at run time (o["k" + i]) copies nothing.
Name Name::ofUninterned(SharedText* text)
{
    NameTable& table = threadTable();
    if (SharedText* found = table.find(text->text))
        text = found;
    else if (!text->table)
        enter(table, text);
    else
        return intern(text->text);
    ++text->references;
    return Name(text);
}

Name Name::find(std::string_view text)
{
    SharedText* found = threadTable().find(text);
    if (!found)
        return {};
    ++found->references;
    return Name(found);
}

} // namespace vdn::avm1
