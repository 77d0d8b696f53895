#include "engine/avm1/Id3Tag.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vdn::avm1 {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes frame(const std::string& id, const Bytes& body, int version)
{
    Bytes out(id.begin(), id.end());
    const auto size = static_cast<std::uint32_t>(body.size());
    for (int shift = 3; shift >= 0; --shift)
        out.push_back(static_cast<std::uint8_t>(version == 4 ? (size >> (7 * shift)) & 0x7F : (size >> (8 * shift)) & 0xFF));
    out.insert(out.end(), {0, 0});
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

Bytes tag(const std::vector<Bytes>& frames, int version, std::uint32_t padding = 0)
{
    Bytes body;
    for (const Bytes& f : frames)
        body.insert(body.end(), f.begin(), f.end());
    body.resize(body.size() + padding, 0);
    const auto size = static_cast<std::uint32_t>(body.size());
    Bytes out{'I', 'D', '3', static_cast<std::uint8_t>(version), 0, 0};
    for (int shift = 3; shift >= 0; --shift)
        out.push_back(static_cast<std::uint8_t>((size >> (7 * shift)) & 0x7F));
    out.insert(out.end(), body.begin(), body.end());
    out.insert(out.end(), {0xFF, 0xFB, 0x90, 0x00}); // the first MPEG frame
    return out;
}

Bytes latin1(const std::string& text)
{
    Bytes out{0};
    out.insert(out.end(), text.begin(), text.end());
    return out;
}

TEST(Id3Tag, ReadsTextFramesInEveryEncodingAndComments)
{
    const Bytes utf16{1, 0xFF, 0xFE, 'H', 0, 0xE9, 0, 0, 0};
    const Bytes utf16BigEndian{2, 0, 'O', 0, 'k'};
    const Bytes utf8{3, 0xC3, 0xA9, 't', 0xC3, 0xA9};
    const Bytes comment{0, 'e', 'n', 'g', 'D', 'e', 's', 'c', 0, 'T', 'e', 'x', 't'};
    for (int version : {3, 4}) {
        SCOPED_TRACE(version);
        const Bytes file = tag({frame("TPE1", latin1("Caf\xE9"), version), frame("TIT2", utf16, version),
                                frame("TALB", utf16BigEndian, version), frame("TCON", utf8, version),
                                frame("WOAR", {'h', 't', 't', 'p'}, version), frame("COMM", comment, version)},
                               version, 16);
        const std::vector<Id3Frame> expected{{"TPE1", "Caf\xC3\xA9"}, {"TIT2", "H\xC3\xA9"}, {"TALB", "Ok"},
                                             {"TCON", "\xC3\xA9t\xC3\xA9"}, {"COMM", "Text"}};
        EXPECT_EQ(readId3Tag(file), expected);
    }
}

TEST(Id3Tag, BrokenOrAbsentTagsGiveWhatFits)
{
    const Bytes good = frame("TIT2", latin1("Title"), 3);
    Bytes oversized = frame("TALB", latin1("Album"), 3);
    oversized[7] = 200; // past the tag's end
    struct Row {
        std::string name;
        Bytes file;
        std::vector<Id3Frame> expected;
    };
    Bytes cut = tag({good, good}, 3);
    cut.resize(cut.size() - 10); // the declared size runs past the file
    Bytes version2 = tag({good}, 3);
    version2[3] = 2;
    const std::vector<Row> rows{
        {"no tag", {0xFF, 0xFB, 0x90, 0x00}, {}},
        {"an empty file", {}, {}},
        {"only the header's start", {'I', 'D', '3', 3}, {}},
        {"ID3v2.2 is not read", version2, {}},
        {"a frame past the end stops the reading", tag({good, oversized, good}, 3), {{"TIT2", "Title"}}},
        {"a file cut short keeps the whole frames", cut, {{"TIT2", "Title"}}},
        {"an empty frame is passed over", tag({frame("TALB", {}, 3), good}, 3), {{"TIT2", "Title"}}},
        {"a comment too short for its language", tag({frame("COMM", {0, 'e'}, 3), good}, 3), {{"TIT2", "Title"}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(readId3Tag(row.file), row.expected);
    }
}

TEST(Id3Tag, UndoesUnsynchronisationOfVersion3)
{
    // "\xFF\x00" in the stored tag stands for a lone 0xFF (ÿ in Latin-1).
    Bytes file = tag({frame("TIT2", {0, 'a', 0xFF, 0, 'b'}, 3)}, 3);
    file[5] = 0x80;
    file[17] = 4; // the frame's size once resynchronised
    EXPECT_EQ(readId3Tag(file), (std::vector<Id3Frame>{{"TIT2", "a\xC3\xBF" "b"}}));
}

} // namespace
} // namespace vdn::avm1
