#include "SettingsFolder.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vdn::test {
namespace {

// Runs body in a child process and gives its exit status. Run as root, the
// child first becomes the unprivileged user "nobody", so that folder and file
// permissions bind it as they bind a user.
int inChildProcess(const std::function<bool()>& body)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        constexpr uid_t nobody = 65534;
        if (::geteuid() == 0 && (::setgid(nobody) != 0 || ::setuid(nobody) != 0))
            ::_exit(2);
        ::_exit(body() ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void setMode(const QString& path, mode_t mode) { ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0); }

// A write the user may not make fails and leaves the file as it was, with
// nothing left beside it.
TEST(IniUnwritable, FailsAndChangesNothing)
{
    struct Unwritable {
        const char* name;
        mode_t folderMode;
        mode_t fileMode;
    };
    const Unwritable rows[] = {
        {"ReadOnlyFolder", 0555, 0644},
        {"ReadOnlyFile", 0777, 0444},
        {"UnreadableFile", 0777, 0222},
    };
    const std::string before = "[Screen]\nHeight=1\n";
    for (const Unwritable& row : rows) {
        SCOPED_TRACE(row.name);
        SettingsFolder folder;
        folder.writeBytes(before);
        setMode(folder.filePath(), row.fileMode);
        setMode(folder.folder(), row.folderMode);
        const IniFile file = folder.file();
        const int status = inChildProcess([&] { return file.writeString("Screen", "Width", "2"); });
        setMode(folder.folder(), 0700);
        setMode(folder.filePath(), 0644);
        EXPECT_EQ(status, 1);
        EXPECT_EQ(folder.readBytes(), before);
        EXPECT_TRUE(folder.strayEntries().isEmpty());
    }
}

std::string writerKey(int writer, int key) { return "Writer" + std::to_string(writer) + "Key" + std::to_string(key); }

// Several programs writing their own keys at the same moment each keep all
// of them, while a reader never finds the file missing or half written.
TEST(IniConcurrentWrites, EveryWriterKeepsItsKeys)
{
    constexpr int writers = 6;
    constexpr int keysPerWriter = 3;
    constexpr int rounds = 20;
    SettingsFolder folder;
    folder.writeBytes("[Anchor]\nPresent=1\n");
    const IniFile file = folder.file();

    std::vector<pid_t> children;
    for (int writer = 0; writer < writers; ++writer) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            bool allWritten = true;
            const std::string section = "Race" + std::to_string(writer % 2);
            for (int round = 0; round < rounds; ++round) {
                for (int key = 0; key < keysPerWriter; ++key)
                    allWritten &= file.writeInt(section, writerKey(writer, key), round);
                allWritten &= file.writeString("Shared", "Last", std::to_string(writer) + "-" + std::to_string(round));
            }
            ::_exit(allWritten ? 0 : 1);
        }
        ASSERT_GT(pid, 0);
        children.push_back(pid);
    }

    int readsWithoutAnchor = 0;
    std::size_t running = children.size();
    while (running > 0) {
        if (file.readInt("Anchor", "Present", 0) != 1)
            ++readsWithoutAnchor;
        for (pid_t& pid : children) {
            int status = 0;
            if (pid != 0 && ::waitpid(pid, &status, WNOHANG) == pid) {
                EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
                pid = 0;
                --running;
            }
        }
    }

    EXPECT_EQ(readsWithoutAnchor, 0);
    for (int writer = 0; writer < writers; ++writer) {
        const std::string section = "Race" + std::to_string(writer % 2);
        for (int key = 0; key < keysPerWriter; ++key)
            EXPECT_EQ(file.readInt(section, writerKey(writer, key), -1), rounds - 1) << writerKey(writer, key);
    }
    // Each writer's last write of the shared key is of its last round.
    EXPECT_TRUE(file.readString("Shared", "Last").ends_with("-" + std::to_string(rounds - 1)));
    EXPECT_TRUE(folder.strayEntries().isEmpty()) << folder.strayEntries().join(u' ').toStdString();
}

} // namespace
} // namespace vdn::test
