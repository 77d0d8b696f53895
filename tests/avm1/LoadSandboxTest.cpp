// Which loads a movie may make, by where it came from.
#include "engine/core/LoadSandbox.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace vdn::core {
namespace {

using Kind = ResolvedLocation::Kind;

TEST(LoadSandbox, SandboxFollowsTheOriginAndTheNetworkFlag)
{
    EXPECT_EQ(sandboxOf("/movies/a.swf", false), SandboxType::LocalWithFile);
    EXPECT_EQ(sandboxOf("/movies/a.swf", true), SandboxType::LocalWithNetwork);
    EXPECT_EQ(sandboxOf("HTTPS://example.com/a.swf", false), SandboxType::Remote);
    EXPECT_EQ(sandboxTypeName(SandboxType::LocalWithNetwork), "localWithNetwork");
}

TEST(LoadSandbox, ResolvesOrRefusesEachRequest)
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "vdn-load-sandbox";
    std::filesystem::create_directories(folder / "data");
    const std::string movie = (folder / "movie.swf").string();
    const std::string local = folder.string();
    struct Row {
        const char* name;
        std::string movie;
        SandboxType sandbox;
        std::string requested;
        Kind kind;
        std::string target;
    };
    const Row rows[] = {
        {"a relative file beside the movie", movie, SandboxType::LocalWithFile, "data/v.txt?x=1", Kind::LocalFile,
         local + "/data/v.txt"},
        {"dot segments that stay inside", movie, SandboxType::LocalWithFile, "./data/../v.txt", Kind::LocalFile,
         local + "/v.txt"},
        {"climbing out of the folder", movie, SandboxType::LocalWithFile, "../secret.txt", Kind::Refused, ""},
        {"an absolute path elsewhere", movie, SandboxType::LocalWithFile, "/etc/passwd", Kind::Refused, ""},
        {"a file URL elsewhere", movie, SandboxType::LocalWithFile, "file:///etc/passwd", Kind::Refused, ""},
        {"an absolute path inside", movie, SandboxType::LocalWithFile, local + "/v.txt", Kind::LocalFile,
         local + "/v.txt"},
        {"the network from a local file movie", movie, SandboxType::LocalWithFile, "http://example.com/a",
         Kind::Refused, ""},
        {"the network from a local network movie", movie, SandboxType::LocalWithNetwork, "http://example.com/a",
         Kind::Network, "http://example.com/a"},
        {"local files from a local network movie", movie, SandboxType::LocalWithNetwork, "v.txt", Kind::Refused, ""},
        {"another scheme", movie, SandboxType::LocalWithFile, "ftp://example.com/a", Kind::Refused, ""},
        {"relative to a remote movie", "http://example.com/m/a.swf?q=1", SandboxType::Remote, "b.txt", Kind::Network,
         "http://example.com/m/b.txt"},
        {"from the remote host's root", "http://example.com/m/a.swf", SandboxType::Remote, "/b.txt", Kind::Network,
         "http://example.com/b.txt"},
        {"local files from a remote movie", "http://example.com/a.swf", SandboxType::Remote, "file:///etc/passwd",
         Kind::Refused, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const ResolvedLocation resolved = resolveRequest(row.movie, row.sandbox, row.requested);
        EXPECT_EQ(resolved.kind, row.kind);
        if (row.kind != Kind::Refused)
            EXPECT_EQ(resolved.target, row.target);
    }
}

// A link inside the folder does not open the file it points to elsewhere.
TEST(LoadSandbox, LinksOutOfTheFolderAreRefused)
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "vdn-load-links";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder / "inside");
    std::ofstream(folder / "outside.txt") << "secret";
    std::filesystem::create_symlink(folder / "outside.txt", folder / "inside" / "link.txt");
    std::string path;
    EXPECT_FALSE(confinedPath((folder / "inside").string(), "link.txt", path));
}

} // namespace
} // namespace vdn::core
