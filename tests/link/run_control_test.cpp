// Pausing and resuming a job on the pseudo-terminal controller: the feed hold and
// cycle start go out at once, no program line is sent while paused, and the job
// completes after the resume with every line answered once.
#include <chrono>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "link/link_fixture.h"
#include "link/link_jobs.h"
#include "link/link_service.h"
#include "link/pty_controller.h"

using namespace dravikon;

namespace {

long long SteadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

TEST_F(LinkServiceTest, PauseHoldsTheLinesAndResumeCompletesTheJob) {
    PtyController pty(&PtyController::Ok, 4);
    PtyController::Firmware fw;
    fw.nDecelMs = 50;
    pty.SetFirmware(fw);
    Use(pty.SlavePath(), 3000);
    PenListHandle pens;
    AddLongJob(pens.Address(), 300);
    const JobHeader h = MakeHeader(pens.Get(), 2);
    const std::string held = HeldText(h);
    EXPECT_EQ(LinkService::Instance().Pause(), 0);  // nothing runs: nothing is sent
    ASSERT_EQ(SendHeader(h, false), 1);
    ASSERT_TRUE(m_inbox.WaitDone(20));

    ASSERT_EQ(LinkService::Instance().Pause(), 1);
    EXPECT_EQ(LinkService::Instance().Paused(), 1);
    const long long after = SteadyMs();
    for (int i = 0; i < 100 && pty.FirstArrivalMs('!') < 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    const long long hold = pty.FirstArrivalMs('!');
    ASSERT_GE(hold, 0);
    EXPECT_LE(hold - after, 100);  // at once, not behind the program's lines
    // Lines already on their way arrive; after that none while paused, for longer
    // than the answer timeout.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const int heldCount = pty.LinesReceived();
    std::this_thread::sleep_for(std::chrono::milliseconds(3500));
    EXPECT_EQ(pty.LinesReceived(), heldCount);
    EXPECT_EQ(LinkService::Instance().Busy(), 1);  // still running, not timed out
    EXPECT_EQ(pty.FirstArrivalMs('~'), -1);

    const long long resumeAt = SteadyMs();
    ASSERT_EQ(LinkService::Instance().Resume(), 1);
    EXPECT_EQ(LinkService::Instance().Paused(), 0);
    for (int i = 0; i < 100 && pty.FirstArrivalMs('~') < 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_GE(pty.FirstArrivalMs('~'), resumeAt);
    EXPECT_LE(pty.FirstArrivalMs('~') - resumeAt, 100);

    const Message end = m_inbox.WaitEnd();
    EXPECT_EQ(end.nCode, KS_CODE_FINISHED) << end.text;
    const int64_t total = m_inbox.All().front().nValue;
    EXPECT_EQ(end.nValue, total);
    EXPECT_EQ(pty.LinesReceived(), total);      // every line once
    EXPECT_EQ(pty.ReceivedLines(), held);       // in order, none twice
    EXPECT_FALSE(pty.GotReset());
    EXPECT_EQ(LinkService::Instance().Resume(), 0);
}

// Stopping a paused job stops the machine as any stop does.
TEST_F(LinkServiceTest, AStopWhilePausedStopsTheMachine) {
    PtyController pty(&PtyController::Ok, 4);
    PtyController::Firmware fw;
    fw.nDecelMs = 50;
    pty.SetFirmware(fw);
    Use(pty.SlavePath(), 3000);
    PenListHandle pens;
    AddLongJob(pens.Address(), 300);
    ASSERT_EQ(Send(2, pens.Get()), 1);
    ASSERT_TRUE(m_inbox.WaitDone(10));
    ASSERT_EQ(LinkService::Instance().Pause(), 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    LinkService::Instance().StopNow();
    const Message end = m_inbox.WaitEnd();
    EXPECT_EQ(end.nCode, KS_CODE_STOPPED) << end.text;
    EXPECT_TRUE(pty.GotReset());
    EXPECT_EQ(LinkService::Instance().Paused(), 0);
}
