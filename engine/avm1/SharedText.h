#pragma once

#include <cstdint>
#include <string>

namespace vdn::avm1 {

class NameTable;

// The text of a script string, shared by every value and name that holds
// it and counted by them. A text used as a name is interned (Name.h): its
// thread's table then knows it, it records whether it is a path, and it
// holds its lower-case twin, so that both kinds of name comparison are
// one pointer compare.
struct SharedText {
    explicit SharedText(std::string content) : text(std::move(content)) {}

    std::uint32_t references = 1;
    // Interned only: holds ':', '.' or '/', so is a path rather than a plain name.
    bool pathName = false;
    // The table that interned this text, or null.
    NameTable* table = nullptr;
    // Interned only: the interned text in ASCII lower case, which this
    // text holds a count of, or this text itself when it has no capitals.
    SharedText* folded = nullptr;
    const std::string text;
};

// Takes the text out of its table, drops its twin and frees it.
void freeText(SharedText* text);

// Drops one count; the last one frees the text.
inline void releaseText(SharedText* text)
{
    if (--text->references == 0)
        freeText(text);
}

} // namespace vdn::avm1
