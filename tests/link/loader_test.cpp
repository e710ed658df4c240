// The engine's loader finds libdravikon.so beside the executable and drives a job
// through it on the simulated controller.
#include <atomic>
#include <chrono>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "engine/document/link_loader.h"
#include "link/link_jobs.h"
#include "link/pty_controller.h"
#include "support/temp_dir.h"

namespace {
std::atomic<int> g_finished{0};
void OnMessage(void*, uint32_t, uint32_t msg, int32_t code, int64_t, const char*) {
    if (msg == KS_MSG_PROGRESS && code == KS_CODE_FINISHED) ++g_finished;
}
}  // namespace

TEST(LinkLoader, ResolvesEveryEntryPointAndSendsAJob) {
    LinkLibrary lib;
    std::string err;
    ASSERT_TRUE(lib.Load("", err)) << err;
    EXPECT_NE(lib.pfnGetDataStatus, nullptr);
    TempDir dir;
    WriteTestProfile(dir.Path(), "/dev/null");
    lib.pfnSetReceiver(&OnMessage, nullptr, dir.Path().c_str());
    PenListHandle pens;
    AddVectorPen(pens.Address());
    JobHeader h = MakeHeader(pens.Get(), 1);
    LinkParams lp = MakeParams(0);
    ASSERT_EQ(lib.pfnDataProcess(&lp, &h), 1);
    for (int i = 0; i < 500 && g_finished == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(g_finished, 1);
    lib.pfnStopNow();
    lib.pfnSetReceiver(nullptr, nullptr, nullptr);
}

TEST(LinkLoader, MissingLibraryIsAnError) {
    TempDir empty;
    LinkLibrary lib;
    std::string err;
    EXPECT_FALSE(lib.Load(empty.Path(), err));
    EXPECT_FALSE(lib.IsLoaded());
    EXPECT_FALSE(err.empty());
    EXPECT_STREQ(LinkLibrary::kLoadError, "Load Dll error");
}

TEST(LinkLoader, AProgramThatEndsDuringAJobStopsTheMachine) {
    PtyController pty(&PtyController::Ok, 5);
    PtyController::Firmware fw;
    fw.nDecelMs = 100;
    fw.nRunOnMs = 2000;  // the planner holds motion: moving whatever the test machine's load
    pty.SetFirmware(fw);
    pty.SetSettings("$110=6000\r\n$120=100\r\n$121=100\r\n$122=100\r\n");
    TempDir dir;
    WriteTestProfile(dir.Path(), pty.SlavePath());
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {  // a program that starts a job through the library and quits while it runs
        LinkLibrary lib;
        std::string err;
        if (!lib.Load("", err)) _exit(2);
        lib.pfnSetReceiver(nullptr, nullptr, dir.Path().c_str());
        PenListHandle pens;
        PenNode* pen = AppendPen(pens.Address(), 1);
        pen->nKind = 1;
        pen->fSpeedA = 30;
        for (int i = 0; i < 300; ++i) MakePath(pen, {{double(i), 0}, {double(i), 5}});
        JobHeader h = MakeHeader(pens.Get(), 2);
        LinkParams lp = MakeParams(0);
        if (lib.pfnDataProcess(&lp, &h) != 1) _exit(3);
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        std::exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_GT(pty.LinesReceived(), 10);
    EXPECT_TRUE(pty.GotFeedHold());
    EXPECT_TRUE(pty.GotReset());
    EXPECT_EQ(pty.State(), "Idle");  // held to a stop, then reset: no alarm
    EXPECT_LT(pty.LinesReceived(), 600);
}
