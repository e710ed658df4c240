// The engine's loader finds libdravikon.so beside the executable and drives a job
// through it on the simulated controller.
#include <atomic>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "engine/document/link_loader.h"
#include "link/link_jobs.h"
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
