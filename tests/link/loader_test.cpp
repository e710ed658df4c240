// The engine's loader finds libdravikon.so beside the executable and drives a job
// through it on the simulated controller.
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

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
    EXPECT_NE(lib.pfnListPorts, nullptr);
    EXPECT_NE(lib.pfnSetPortDevice, nullptr);
    EXPECT_NE(lib.pfnListMachines, nullptr);
    EXPECT_NE(lib.pfnGetPowerRange, nullptr);
    EXPECT_NE(lib.pfnSetMaxPower, nullptr);
    EXPECT_NE(lib.pfnGetControllerInfo, nullptr);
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

namespace {
// The program that starts a job through the library and quits while it runs. It is a
// fresh process of this test binary: a fork of the test, whose controller thread may
// hold a lock of the allocator at that moment, could not safely go on without exec.
[[noreturn]] void RunQuittingProgram(const char* szProfileDir) {
    LinkLibrary lib;
    std::string err;
    if (!lib.Load("", err)) _exit(2);
    lib.pfnSetReceiver(&OnProgress, nullptr, szProfileDir);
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

constexpr const char* kQuittingProgramDir = "CORVEXA_TEST_QUITTING_PROGRAM_DIR";
}  // namespace

TEST(LinkLoader, AProgramThatEndsDuringAJobStopsTheMachine) {
    if (const char* dir = std::getenv(kQuittingProgramDir)) RunQuittingProgram(dir);
    PtyController pty(&PtyController::Ok, 5);
    PtyController::Firmware fw;
    fw.nDecelMs = 100;
    fw.nRunOnMs = 2000;  // the planner holds motion: moving whatever the test machine's load
    pty.SetFirmware(fw);
    pty.SetSettings("$110=6000\r\n$120=100\r\n$121=100\r\n$122=100\r\n");
    TempDir dir;
    WriteTestProfile(dir.Path(), pty.SlavePath());
    // Everything the child needs is made before the fork: after it, only exec.
    std::vector<std::string> env = {std::string(kQuittingProgramDir) + "=" + dir.Path()};
    for (char** e = environ; *e != nullptr; ++e) env.emplace_back(*e);
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string filter = "--gtest_filter=LinkLoader.AProgramThatEndsDuringAJobStopsTheMachine";
    std::string self = "/proc/self/exe";
    char* argv[] = {self.data(), filter.data(), nullptr};
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        execve(self.c_str(), argv, envp.data());
        _exit(5);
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
