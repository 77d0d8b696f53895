// Feeds arbitrary bytes to the settings-file rules as a file's text. The
// first bytes choose the write: a key is set and must read back as written,
// while the keys of the other sections must read as before.
#include "common/IniText.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

constexpr std::array<std::string_view, 5> sections = {"Veldorine 3", "Screen", "ResumeInfo", "KeepConnect", "S"};
constexpr std::array<std::string_view, 6> keys = {"Height", "FilePath", "", ".swf", "k", "GameMode"};
constexpr std::array<std::string_view, 5> values = {"1", "", " spaced ", "\"quoted\"", "file:///a;b=c.swf"};

void require(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 3)
        return 0;
    const std::string_view section = sections[data[0] % sections.size()];
    const std::string_view key = keys[data[1] % keys.size()];
    const std::string_view value = values[data[2] % values.size()];
    const std::string_view text(reinterpret_cast<const char*>(data) + 3, size - 3);

    const std::string written = vdn::ini::withValue(text, section, key, value);
    require(vdn::ini::lookup(written, section, key) == value);
    for (const std::string_view other : sections) {
        if (other == section)
            continue;
        for (const std::string_view otherKey : keys)
            require(vdn::ini::lookup(written, other, otherKey) == vdn::ini::lookup(text, other, otherKey));
    }
    return 0;
}
