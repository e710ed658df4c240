// Pausing and resuming a job on the test controller, over the pseudo-terminal and
// over a loopback TCP connection alike: the feed hold and cycle start go out at once,
// no program line is sent while paused, and the job completes after the resume with
// every line answered once.
#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "link/both_wires.h"
#include "link/link_fixture.h"
#include "link/link_jobs.h"
#include "link/link_service.h"
#include "link/pty_controller.h"
#include "link/resume.h"

using namespace dravikon;

namespace {

long long SteadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

TEST_P(OverBothWires, PauseHoldsTheLinesAndResumeCompletesTheJob) {
    PtyController pty(&PtyController::Ok, 4, GetParam());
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
TEST_P(OverBothWires, AStopWhilePausedStopsTheMachine) {
    PtyController pty(&PtyController::Ok, 4, GetParam());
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

// Override bytes go out at once while a job runs, ahead of its queued lines; any other
// byte, or no job, sends nothing.
TEST_P(OverBothWires, OverridesGoOutAtOnceDuringAJob) {
    PtyController pty(&PtyController::Ok, 4, GetParam());
    pty.SetFirmware(PtyController::Firmware());
    Use(pty.SlavePath(), 3000);
    EXPECT_EQ(LinkService::Instance().Override(0x91), 0);  // nothing runs
    PenListHandle pens;
    AddLongJob(pens.Address(), 200);
    ASSERT_EQ(Send(2, pens.Get()), 1);
    ASSERT_TRUE(m_inbox.WaitDone(10));
    for (const uint8_t byte : {uint8_t{0x91}, uint8_t{0x9A}}) {
        const long long asked = SteadyMs();
        ASSERT_EQ(LinkService::Instance().Override(byte), 1);
        const char c = static_cast<char>(byte);
        for (int i = 0; i < 100 && pty.FirstArrivalMs(c) < 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        ASSERT_GE(pty.FirstArrivalMs(c), asked);
        EXPECT_LE(pty.FirstArrivalMs(c) - asked, 100);
    }
    EXPECT_EQ(LinkService::Instance().Override(0x95), 0);  // no override byte
    EXPECT_EQ(LinkService::Instance().Override('!'), 0);
    EXPECT_EQ(m_inbox.WaitEnd().nCode, KS_CODE_FINISHED);
    EXPECT_EQ(pty.FirstArrivalMs('\x95'), -1);
    EXPECT_EQ(pty.ReceivedLines().find('\x91'), std::string::npos);  // a real-time byte, never part of a line
}

namespace {

struct StateCase {
    const char* program;
    uint64_t line;
    const char* preamble;
};

// The state each program has at a line, as the preamble restores it.
const StateCase kStates[] = {
    // M4 with its S, F and the feed motion mode a bare axis line relies on
    {"$32=1\nG21 G90\nM5\nG0 X1 Y2\nM4\nG1 X5 F600 S1000\nY7\nX1\nM5\n", 7,
     "$32=1\nG21 G90 G54\nM5\nG0 X5 Y2\nG1 F600\nM4 S1000\n"},
    // M3 and a dwell: the power as it was, position not yet known
    {"G21 G90\nM3 S500\nG4 P0.1\nG1 X3 F100\nM5\n", 4, "G21 G90 G54\nM5\nM3 S500\n"},
    // incremental moves add up from the last absolute point; G91 comes back after the move there
    {"G21 G90\nG0 X10 Y10\nG91\nG1 X1 F300\nX1.5\nY-2\n", 6, "G21 G90 G54\nM5\nG0 X12.5 Y10\nG91\nG1 F300\n"},
    // another work system, inches; the laser off with its last power
    {"G20 G90 G55\nG0 X1\nM4 S200\nG1 X2 F50\nM5\nG0 X3\n", 6, "G20 G90 G55\nM5\nG0 X2\nG1 F50\nM5 S200\n"},
    // a start from the current point: its origin stays; the head reads 0 there
    {"G21 G90\nG10 L20 P0 X0 Y0\nM5\nG0 X4 Y-3\nM4\nG1 X8 F1200 S800\n", 6,
     "G21 G90 G54\nM5\nG0 X4 Y-3\nG0\nM4\n"},
    // the first line: nothing to restore but the defaults
    {"G21 G90\nG0 X1\n", 1, "G21 G90 G54\nM5\n"},
};

Program Held(const std::string& text) {
    Program p;
    p.strHead = text;
    return p;
}

}  // namespace

TEST(ResumeState, ThePreambleRestoresTheStateAtTheLine) {
    for (const StateCase& c : kStates) {
        SCOPED_TRACE(std::string(c.program) + " @" + std::to_string(c.line));
        EXPECT_EQ(ResumePreamble(StateAt(Held(c.program), c.line)), c.preamble);
        Program out;
        uint64_t pre = 0;
        std::string err;
        ASSERT_TRUE(ResumedProgram(Held(c.program), c.line, out, pre, err)) << err;
        // The preamble, then exactly the lines from the line on.
        std::string rest = c.program;
        for (uint64_t i = 1; i < c.line; ++i) rest.erase(0, rest.find('\n') + 1);
        EXPECT_EQ(out.Flatten(), std::string(c.preamble) + rest);
        EXPECT_EQ(pre, static_cast<uint64_t>(std::count(c.preamble, c.preamble + std::strlen(c.preamble), '\n')));
    }
    // The feed in the preamble's G0 line keeps the F of the G1 lines after it: G0
    // itself runs at the rapid rate.
    Program out;
    uint64_t pre = 0;
    std::string err;
    EXPECT_FALSE(ResumedProgram(Held("G21 G90\nG0 X1\n"), 3, out, pre, err));
    EXPECT_EQ(err, "Line 3 is not in the program, which has 2 lines.");
    EXPECT_FALSE(ResumedProgram(Held("G21 G90\nG0 X1\n"), 0, out, pre, err));
}

// A job of 1000 lines stopped about half way and resumed from line 500: the
// controller gets the preamble and then exactly lines 500 to 1000.
TEST_P(OverBothWires, AJobResumedFromALineSendsThePreambleAndTheLinesFromThere) {
    PtyController pty(&PtyController::Ok, 1, GetParam());
    PtyController::Firmware fw;
    fw.nDecelMs = 20;
    fw.nPlannerFree = 11;  // four blocks in the planner while it moves
    pty.SetFirmware(fw);
    Use(pty.SlavePath(), 3000);
    PenListHandle pens;
    AddLongJob(pens.Address(), 330);
    const JobHeader h = MakeHeader(pens.Get(), 2);
    const std::string held = HeldText(h);
    const uint64_t total = static_cast<uint64_t>(std::count(held.begin(), held.end(), '\n'));
    ASSERT_GE(total, 1000u);
    ASSERT_EQ(SendHeader(h, false), 1);
    ASSERT_TRUE(m_inbox.WaitDone(300));
    LinkService::Instance().StopNow();
    const Message stopped = m_inbox.WaitEnd();
    ASSERT_EQ(stopped.nCode, KS_CODE_STOPPED);
    EXPECT_NE(stopped.text.find("It can go on from line "), std::string::npos) << stopped.text;
    ResumePoint point;
    ASSERT_TRUE(LoadResumePoint(m_dir.Path(), point));
    EXPECT_TRUE(point.bExact);
    EXPECT_EQ(point.nLines, total);
    EXPECT_GE(point.nLine, 2u);
    EXPECT_LE(point.nLine, point.nAnswered + 1);       // never past what was answered
    EXPECT_LE(point.nAnswered + 1 - point.nLine, 4u);  // the held planner's four blocks, as its last report said
    EXPECT_EQ(point.nPort, 2);

    // From line 500.
    PtyController again(&PtyController::Ok, 0, GetParam());
    again.SetFirmware(fw);
    Use(again.SlavePath(), 3000);
    m_inbox.Clear();
    LinkParams lp = MakeParams(0);
    ASSERT_EQ(LinkService::Instance().DataProcess(&lp, &h, 500), 1);
    const Message end = m_inbox.WaitEnd();
    ASSERT_EQ(end.nCode, KS_CODE_FINISHED) << end.text;
    std::string from500 = held;
    for (int i = 1; i < 500; ++i) from500.erase(0, from500.find('\n') + 1);
    Program whole;
    std::string err;
    ASSERT_TRUE(WriteProgram(h, {1, false}, LoadProfile(m_dir.Path()), whole, err)) << err;
    const std::string preamble = ResumePreamble(StateAt(whole, 500));
    EXPECT_EQ(again.ReceivedLines(), preamble + from500);
    EXPECT_FALSE(LoadResumePoint(m_dir.Path(), point));  // finished: nothing left to resume

    // --resume from the remembered line of a stopped job.
    m_inbox.Clear();
    PtyController third(&PtyController::Ok, 1, GetParam());
    third.SetFirmware(fw);
    Use(third.SlavePath(), 3000);
    ASSERT_EQ(SendHeader(h, false), 1);
    ASSERT_TRUE(m_inbox.WaitDone(200));
    LinkService::Instance().StopNow();
    ASSERT_EQ(m_inbox.WaitEnd().nCode, KS_CODE_STOPPED);
    ASSERT_TRUE(LoadResumePoint(m_dir.Path(), point));
    PtyController fourth(&PtyController::Ok, 0, GetParam());
    fourth.SetFirmware(fw);
    Use(fourth.SlavePath(), 3000);
    m_inbox.Clear();
    ASSERT_EQ(LinkService::Instance().DataProcess(&lp, &h, 0), 1);
    ASSERT_EQ(m_inbox.WaitEnd().nCode, KS_CODE_FINISHED);
    std::string rest = held;
    for (uint64_t i = 1; i < point.nLine; ++i) rest.erase(0, rest.find('\n') + 1);
    EXPECT_EQ(fourth.ReceivedLines(), ResumePreamble(StateAt(whole, point.nLine)) + rest);
}

// Bad resumes: a line beyond the program, a remembered state of another job, a
// controller that reported no planner count. A sentence, and nothing sent.
TEST_F(LinkServiceTest, BadResumesAreRefusedAndNothingIsSent) {
    PtyController pty(&PtyController::Ok, 1);
    PtyController::Firmware fw;
    fw.nDecelMs = 20;  // no planner count in its reports
    pty.SetFirmware(fw);
    Use(pty.SlavePath(), 3000);
    PenListHandle pens;
    AddLongJob(pens.Address(), 300);
    const JobHeader h = MakeHeader(pens.Get(), 2);
    LinkParams lp = MakeParams(0);
    auto refused = [&](int64_t line) {
        m_inbox.Clear();
        EXPECT_EQ(LinkService::Instance().DataProcess(&lp, &h, line), 0);
        const Message m = m_inbox.WaitEnd();
        EXPECT_EQ(m.nCode, KS_CODE_FAILED);
        EXPECT_NE(m.text.find("Nothing was sent."), std::string::npos) << m.text;
        return m.text;
    };
    EXPECT_NE(refused(0).find("No stopped job is remembered"), std::string::npos);
    EXPECT_NE(refused(100000).find("Line 100000 is not in the program"), std::string::npos);
    // Stopped without a planner count: --resume cannot know the line.
    m_inbox.Clear();
    ASSERT_EQ(SendHeader(h, false), 1);
    ASSERT_TRUE(m_inbox.WaitDone(50));
    LinkService::Instance().StopNow();
    const Message stop = m_inbox.WaitEnd();
    ASSERT_EQ(stop.nCode, KS_CODE_STOPPED) << stop.text;
    const std::string none = refused(0);
    EXPECT_NE(none.find("reported no planner count"), std::string::npos) << none;
    // Another job's remembered state.
    ResumePoint point;
    ASSERT_TRUE(LoadResumePoint(m_dir.Path(), point));
    point.bExact = true;
    ASSERT_TRUE(SaveResumePoint(m_dir.Path(), point));
    PenListHandle other;
    AddLongJob(other.Address(), 301);
    const JobHeader h2 = MakeHeader(other.Get(), 2);
    m_inbox.Clear();
    EXPECT_EQ(LinkService::Instance().DataProcess(&lp, &h2, 0), 0);
    const Message changed = m_inbox.WaitEnd();
    EXPECT_NE(changed.text.find("The job changed since it stopped"), std::string::npos) << changed.text;
    const size_t sent = pty.ReceivedLines().size();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(pty.ReceivedLines().size(), sent);  // the refusals sent nothing
}

// While a resumed job runs, the link counts the lines of the job's own program the
// controller has executed: its planner count from the status reports, the preamble
// left out, never past what was answered; nothing once the job is over.
TEST_P(OverBothWires, TheRunLineCountsTheJobsProgramByWhatWasExecuted) {
    int64_t executed = -1, lines = -1;
    int32_t exact = -1;
    EXPECT_EQ(LinkService::Instance().GetRunLine(&executed, &lines, &exact), 0);  // nothing runs
    EXPECT_EQ(executed, 0);
    EXPECT_EQ(lines, 0);
    PtyController pty(&PtyController::Ok, 1, GetParam());
    PtyController::Firmware fw;
    fw.nDecelMs = 20;
    fw.nPlannerFree = 11;  // four blocks in the planner while it moves
    pty.SetFirmware(fw);
    Use(pty.SlavePath(), 3000);
    PenListHandle pens;
    AddLongJob(pens.Address(), 330);
    const JobHeader h = MakeHeader(pens.Get(), 2);
    const std::string held = HeldText(h);
    const int64_t total = std::count(held.begin(), held.end(), '\n');
    Program whole;
    std::string err;
    ASSERT_TRUE(WriteProgram(h, {1, false}, LoadProfile(m_dir.Path()), whole, err)) << err;
    const std::string preamble = ResumePreamble(StateAt(whole, 500));
    const int64_t pre = std::count(preamble.begin(), preamble.end(), '\n');
    LinkParams lp = MakeParams(0);
    ASSERT_EQ(LinkService::Instance().DataProcess(&lp, &h, 500), 1);
    ASSERT_TRUE(m_inbox.WaitDone(pre + 100));
    ASSERT_EQ(LinkService::Instance().Pause(), 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(600));  // the lines on their way answered and reported
    int64_t answered = 0;
    for (const Message& m : m_inbox.All())
        if (m.nCode == KS_CODE_DONE) answered = std::max(answered, m.nValue);
    ASSERT_EQ(LinkService::Instance().GetRunLine(&executed, &lines, &exact), 1);
    EXPECT_EQ(exact, 1);
    EXPECT_EQ(lines, total);
    const int64_t answeredOfJob = 499 + (answered - pre);
    EXPECT_LE(executed, answeredOfJob);
    EXPECT_GE(executed, answeredOfJob - 4);  // the held planner's four blocks
    EXPECT_GT(executed, 499 + 90);
    ASSERT_EQ(LinkService::Instance().Resume(), 1);
    ASSERT_EQ(m_inbox.WaitEnd().nCode, KS_CODE_FINISHED);
    EXPECT_EQ(LinkService::Instance().GetRunLine(&executed, &lines, &exact), 0);
}
