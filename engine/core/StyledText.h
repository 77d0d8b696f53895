#pragma once

#include "engine/core/TextFormat.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vdn::core {

// The text of a field and the format of every character, as runs of equal
// formats. Positions count UTF-16 code units, as scripts index text. Every
// run's format has all fields set. Paragraphs end at '\r', the only line
// break a field keeps.
class StyledText {
public:
    struct Run {
        std::size_t length;
        TextFormat format;
        bool operator==(const Run&) const = default;
    };

    [[nodiscard]] const std::u16string& text() const { return m_text; }
    [[nodiscard]] const std::vector<Run>& runs() const { return m_runs; }
    [[nodiscard]] std::size_t length() const { return m_text.size(); }

    // Replaces [begin, end) (clamped to the text) with `insert` in `format`.
    void replace(std::size_t begin, std::size_t end, std::u16string_view insert, const TextFormat& format);
    // Sets the fields `format` gives on [begin, end).
    void applyFormat(std::size_t begin, std::size_t end, const TextFormat& format);
    // The full format of the character at `index`; past the end, the last one's.
    [[nodiscard]] TextFormat formatAt(std::size_t index, const TextFormat& empty) const;
    // The fields common to every character of [begin, end).
    [[nodiscard]] TextFormat commonFormat(std::size_t begin, std::size_t end) const;

    bool operator==(const StyledText&) const = default;

private:
    // Makes a run boundary at `position`; returns the index of the run that starts there.
    std::size_t splitAt(std::size_t position);
    void mergeRuns();

    std::u16string m_text;
    std::vector<Run> m_runs;
};

// Script strings are UTF-8; a byte that starts no valid sequence stands for
// itself, so text of old movies in legacy code pages keeps its length.
[[nodiscard]] std::u16string utf16FromUtf8(std::string_view text);
[[nodiscard]] std::string utf8FromUtf16(std::u16string_view text);

} // namespace vdn::core
