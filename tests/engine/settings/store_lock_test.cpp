// The parameter store shared by processes: a read-modify-write under the store's lock
// loses nothing to a writer at the same time, and a reader always reads one version.
#include <gtest/gtest.h>

#include <string>

#include <sys/wait.h>
#include <unistd.h>

#include "engine/model/param_record.h"
#include "engine/settings/reg_msg.h"
#include "support/temp_dir.h"

namespace {

constexpr int kRounds = 200;

// Pen nPen's outline speed and name set to round in one write, kRounds times.
void WriteRounds(const std::string& path, int nPen) {
    for (int i = 1; i <= kRounds; ++i) {
        std::string why;
        const bool ok = UpdateStore(path, false, [&](std::string& image) {
            ParamRecord table[kParamRecordCount];
            ReadParamSlots(image, table);
            table[nPen].fOutlineSpeed = static_cast<float>(i);
            WriteParamSlots(image, table);
            WriteColorRecord(image, nPen, 0, "round " + std::to_string(i));
            return true;
        }, why);
        if (!ok) _exit(2);
    }
}

// Reads the store kRounds times: each pen's speed and name come from the same write.
void ReadRounds(const std::string& path) {
    for (int i = 0; i < kRounds; ++i) {
        std::string image, why;
        if (!ReadStoreImage(path, image, why)) _exit(2);
        ParamRecord table[kParamRecordCount];
        ReadParamSlots(image, table);
        for (int pen : {1, 2}) {
            uint32_t color = 0;
            std::string name;
            ReadColorRecord(image, pen, &color, &name);
            const int speed = static_cast<int>(table[pen].fOutlineSpeed);
            if (name != (speed == 0 ? std::string() : "round " + std::to_string(speed))) _exit(3);
        }
    }
}

}  // namespace

TEST(StoreLock, TwoWritersAndAReaderAtOnceLoseNothing) {
    TempDir dir;
    const std::string path = dir.File("RegMsg");
    EnsureRegMsg(path, "");
    {
        std::string why;
        ASSERT_TRUE(UpdateStore(path, false, [](std::string& image) {
            WriteColorRecord(image, 1, 0, "");
            WriteColorRecord(image, 2, 0, "");
            return true;
        }, why)) << why;
    }
    pid_t pids[3];
    for (int k = 0; k < 3; ++k) {
        pids[k] = ::fork();
        ASSERT_GE(pids[k], 0);
        if (pids[k] == 0) {
            if (k < 2) WriteRounds(path, k + 1);
            else ReadRounds(path);
            _exit(0);
        }
    }
    for (pid_t pid : pids) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    }
    std::string image, why;
    ASSERT_TRUE(ReadStoreImage(path, image, why)) << why;
    ParamRecord table[kParamRecordCount];
    ReadParamSlots(image, table);
    EXPECT_EQ(table[1].fOutlineSpeed, static_cast<float>(kRounds));
    EXPECT_EQ(table[2].fOutlineSpeed, static_cast<float>(kRounds));
    EXPECT_EQ(image.size(), 55000u);
}

// A document made before start-up has no store: reading and writing it fail as a
// missing store does, and nothing is created in the working folder.
TEST(StoreLock, NoStoreNamedWritesNothingInTheWorkingFolder) {
    TempDir dir;
    char old[4096];
    ASSERT_NE(::getcwd(old, sizeof old), nullptr);
    ASSERT_EQ(::chdir(dir.Path().c_str()), 0);
    std::string image = "x", why;
    EXPECT_FALSE(ReadStoreImage("", image, why));
    EXPECT_TRUE(image.empty());
    bool bEdited = false;
    EXPECT_FALSE(UpdateStore("", true, [&](std::string&) { return bEdited = true; }, why));
    EXPECT_FALSE(bEdited);
    EXPECT_EQ(::access(".lock", F_OK), -1);
    EXPECT_EQ(::chdir(old), 0);
}
