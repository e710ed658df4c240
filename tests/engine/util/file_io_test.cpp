#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/util/file_io.h"
#include "support/temp_dir.h"

namespace {

// Names in the folder that start with prefix.
std::vector<std::string> NamesStartingWith(const std::string& strDir, const std::string& prefix) {
    std::vector<std::string> names;
    DIR* d = ::opendir(strDir.c_str());
    while (const dirent* e = d != nullptr ? ::readdir(d) : nullptr)
        if (std::string(e->d_name).rfind(prefix, 0) == 0) names.push_back(e->d_name);
    if (d != nullptr) ::closedir(d);
    return names;
}

bool IsLink(const std::string& strPath) {
    struct stat st;
    return ::lstat(strPath.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

}  // namespace

TEST(FileIo, OnlyRegularFilesOpen) {
    TempDir dir;
    const std::string plain = dir.Write("plain", "abc");
    ASSERT_EQ(::mkfifo(dir.File("fifo").c_str(), 0644), 0);
    ASSERT_EQ(::symlink("/dev/zero", dir.File("zero").c_str()), 0);
    ASSERT_EQ(::symlink(plain.c_str(), dir.File("to-plain").c_str()), 0);
    // Each refusal returns at once: a FIFO without a writer, endless devices, a folder.
    for (const std::string& path : {dir.File("fifo"), dir.File("zero"), std::string("/dev/zero"),
                                    std::string("/dev/urandom"), std::string("/dev/null"), dir.Path()}) {
        for (int nFlags : {O_RDONLY, O_RDWR}) {
            FileHandle f;
            EXPECT_FALSE(f.Open(path, nFlags)) << path;
        }
        std::string bytes;
        EXPECT_FALSE(ReadWholeFile(path, bytes)) << path;
    }
    std::string bytes;
    ASSERT_TRUE(ReadWholeFile(dir.File("to-plain"), bytes));
    EXPECT_EQ(bytes, "abc");
    EXPECT_TRUE(ReadWholeFile(plain, bytes, 3));
    EXPECT_FALSE(ReadWholeFile(plain, bytes, 2));
    // What opened stays blocking for its reads and writes.
    FileHandle f;
    ASSERT_TRUE(f.Open(plain, O_RDWR));
    EXPECT_EQ(::fcntl(f.Fd(), F_GETFL) & O_NONBLOCK, 0);
}

TEST(FileIo, SaveThroughALinkWritesItsTarget) {
    TempDir dir;
    ::mkdir(dir.File("real").c_str(), 0755);
    dir.Write("real/a.carve", "old");
    ASSERT_EQ(::symlink("real/a.carve", dir.File("link.carve").c_str()), 0);      // relative
    ASSERT_EQ(::symlink(dir.File("link.carve").c_str(), dir.File("chain").c_str()), 0);  // link to a link
    ASSERT_EQ(::symlink("real/new.carve", dir.File("dangling").c_str()), 0);
    ASSERT_TRUE(WriteFileAtomically(dir.File("chain"), "new"));
    EXPECT_EQ(dir.Read("real/a.carve"), "new");
    EXPECT_TRUE(IsLink(dir.File("link.carve")) && IsLink(dir.File("chain")));
    ASSERT_TRUE(WriteFileAtomically(dir.File("dangling"), std::string_view("made")));
    EXPECT_EQ(dir.Read("real/new.carve"), "made");
    EXPECT_TRUE(IsLink(dir.File("dangling")));
    // Not a regular file: refused, nothing written beside it.
    ASSERT_EQ(::mkfifo(dir.File("fifo").c_str(), 0644), 0);
    EXPECT_FALSE(WriteFileAtomically(dir.File("fifo"), "x"));
    EXPECT_FALSE(WriteFileAtomically(dir.File("real"), "x"));
    EXPECT_TRUE(NamesStartingWith(dir.Path(), "fifo.saving-").empty());
    EXPECT_TRUE(NamesStartingWith(dir.File("real"), "a.carve.saving-").empty());
}

TEST(FileIo, StaleTemporariesOfTheTargetAreRemoved) {
    TempDir dir;
    dir.Write("a.plt.saving-Ab12Cd", "left by a killed save");
    dir.Write("a.plt.saving-xyzXYZ", "and another");
    dir.Write("b.plt.saving-Ab12Cd", "another target's");
    dir.Write("a.plt.saving-short", "not such a name");
    dir.Write("a.plt.saving-Ab12Cd7", "not such a name");
    ASSERT_TRUE(WriteFileAtomically(dir.File("a.plt"), "new"));
    EXPECT_EQ(dir.Read("a.plt"), "new");
    std::vector<std::string> left = NamesStartingWith(dir.Path(), "a.plt.");
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"a.plt.saving-Ab12Cd7", "a.plt.saving-short"}));
    EXPECT_EQ(dir.Read("b.plt.saving-Ab12Cd"), "another target's");
}

TEST(FileIo, SignalDuringASaveRemovesItsTemporaryFile) {
    for (int nSignal : {SIGINT, SIGTERM}) {
        TempDir dir;
        const std::string target = dir.Write("big.carve", "old");
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // 512 MiB from one 32 MiB piece: far longer to write than the signal takes.
            const std::string strPiece(32 << 20, 'x');
            const std::string_view p(strPiece);
            const bool bOk = WriteFileAtomically(target, {p, p, p, p, p, p, p, p, p, p, p, p, p, p, p, p});
            ::_exit(bOk ? 3 : 4);
        }
        // Once the temporary file holds bytes, the save is under way.
        bool bStarted = false;
        for (int nTry = 0; nTry < 20000 && !bStarted; ++nTry) {
            for (const std::string& name : NamesStartingWith(dir.Path(), "big.carve.saving-"))
                bStarted = bStarted || FileSize(dir.File(name)) > 0;
            if (!bStarted) ::usleep(500);
        }
        ASSERT_TRUE(bStarted);
        ::kill(pid, nSignal);
        int nStatus = 0;
        ASSERT_EQ(::waitpid(pid, &nStatus, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(nStatus)) << "exit " << WEXITSTATUS(nStatus);
        EXPECT_EQ(WTERMSIG(nStatus), nSignal);
        EXPECT_TRUE(NamesStartingWith(dir.Path(), "big.carve.saving-").empty());
        EXPECT_EQ(dir.Read("big.carve"), "old");
    }
}
