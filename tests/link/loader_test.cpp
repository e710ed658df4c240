// The engine's loader finds libdravikon.so beside the executable and drives a job
// through it on the simulated controller.
#include <chrono>
#include <cstdint>

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "engine/document/link_loader.h"
#include "link/link_jobs.h"
#include "link/pty_controller.h"
#include "support/awaited.h"
#include "support/temp_dir.h"

namespace {
Awaited<int> g_finished;  // jobs that reported their end
void OnMessage(void*, uint32_t, uint32_t msg, int32_t code, int64_t, const char*) {
    if (msg == KS_MSG_PROGRESS && code == KS_CODE_FINISHED) g_finished.Change([](int& n) { ++n; });
}

Awaited<int64_t> g_linesDone;  // the lines a job last reported done
void OnProgress(void*, uint32_t, uint32_t msg, int32_t code, int64_t value, const char*) {
    if (msg == KS_MSG_PROGRESS && code == KS_CODE_DONE) g_linesDone.Change([value](int64_t& n) { n = value; });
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
    EXPECT_TRUE(g_finished.WaitFor(std::chrono::seconds(10), [](int n) { return n > 0; }));
    EXPECT_EQ(g_finished.Get(), 1);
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
        lib.pfnSetReceiver(&OnProgress, nullptr, dir.Path().c_str());
        PenListHandle pens;
        PenNode* pen = AppendPen(pens.Address(), 1);
        pen->nKind = 1;
        pen->fSpeedA = 30;
        for (int i = 0; i < 300; ++i) MakePath(pen, {{double(i), 0}, {double(i), 5}});
        JobHeader h = MakeHeader(pens.Get(), 2);
        LinkParams lp = MakeParams(0);
        if (lib.pfnDataProcess(&lp, &h) != 1) _exit(3);
        // Quits once the job is well under way.
        if (!g_linesDone.WaitFor(std::chrono::seconds(20), [](int64_t n) { return n >= 40; })) _exit(4);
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
