#include "engine/swf/Movie.h"
#include "tests/swf/FormatErrorMatch.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <sstream>

namespace vdn::swf::test {
namespace {

std::vector<std::uint8_t> readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::optional<ErrorKind> kindNamed(const std::string& name)
{
    for (const ErrorKind kind : {ErrorKind::Invalid, ErrorKind::Truncated, ErrorKind::Unsupported})
        if (name == errorKindName(kind))
            return kind;
    return std::nullopt;
}

// Each fixture reads, or fails as expected.txt says; none may crash.
TEST(Fixtures, EachHostileFileReadsOrFailsAsListed)
{
    const std::filesystem::path folder = VDN_SWF_FIXTURES;
    std::ifstream list(folder / "expected.txt");
    ASSERT_TRUE(list) << "no expected.txt in " << folder;
    std::string line;
    std::size_t listed = 0;
    while (std::getline(list, line)) {
        std::istringstream fields(line);
        std::string name;
        std::string outcome;
        if (!(fields >> name >> outcome))
            continue;
        SCOPED_TRACE(name);
        ++listed;
        const auto file = readFile(folder / name);
        ASSERT_FALSE(file.empty()) << "missing fixture";
        if (outcome == "reads") {
            EXPECT_NO_THROW(parseMovie(file));
            continue;
        }
        const auto kind = kindNamed(outcome);
        ASSERT_TRUE(kind) << "unknown outcome " << outcome;
        std::string offsetText;
        fields >> offsetText;
        try {
            parseMovie(file);
            ADD_FAILURE() << "no error";
        } catch (const FormatError& error) {
            EXPECT_EQ(errorKindName(error.kind()), outcome) << error.what();
            EXPECT_EQ(error.offset(), std::stoul(offsetText, nullptr, 0)) << error.what();
        }
    }
    std::size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        files += entry.path().extension() == ".swf";
    EXPECT_EQ(listed, files) << "every fixture needs a line in expected.txt";
}

} // namespace
} // namespace vdn::swf::test
