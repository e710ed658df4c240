// The link against a controller that keeps its states as the firmware does: check
// mode, stopping during motion, holds that never complete, axes the controller lacks,
// devices that echo, controllers that misbehave mid-job, and the machine status,
// unlock and home calls.
#include <chrono>
#include <fstream>
#include <memory>
#include <vector>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "link/link_fixture.h"
#include "link/pty_controller.h"

using namespace dravikon;

namespace {

constexpr const char* kBriskSettings =  // fast acceleration: a hold completes in a fraction of a second
    "$22=1\r\n$30=1000\r\n$32=1\r\n$110=6000\r\n$111=6000\r\n$112=600\r\n$120=100\r\n$121=100\r\n$122=100\r\n"
    "$130=300\r\n$131=200\r\n$132=50\r\n";

PtyController::Firmware Firmware(const char* state = "Idle", int decelMs = 150, int runOnMs = 100) {
    PtyController::Firmware fw;
    fw.strState = state;
    fw.nDecelMs = decelMs;
    fw.nRunOnMs = runOnMs;
    return fw;
}

std::string AsLines(const std::string& ready) {
    std::string out;
    size_t start = 0;
    while (start < ready.size()) {
        const size_t nl = ready.find('\n', start);
        out += ready.substr(start, nl - start) + "\n";
        start = nl + 1;
    }
    return out;
}

}  // namespace

TEST_F(LinkServiceTest, CheckModeFinishesAndLeavesOutSettingsWrites) {
    PtyController pty(&PtyController::Ok, 1);
    pty.SetFirmware(Firmware("Check"));
    Use(pty.SlavePath());
    PenListHandle pens;
    AddLongJob(pens.Address(), 40);
    ASSERT_EQ(Send(2, pens.Get()), 1);
    const Message end = m_inbox.WaitEnd();
    EXPECT_EQ(end.nCode, KS_CODE_FINISHED) << end.text;
    EXPECT_EQ(pty.ReceivedLines().find("$32=1"), std::string::npos);  // refused in check mode, left out
    EXPECT_NE(pty.ReceivedLines().find("G1 "), std::string::npos);
    EXPECT_EQ(pty.State(), "Check");
}

TEST_F(LinkServiceTest, JobFilesThatToggleCheckModeFinish) {
    const std::pair<const char*, const char*> cases[] = {
        {"$C\nG0 X1\nG1 X2 F100\nG1 Y3\n", "Check"},          // on: the controller stays in check mode
        {"$C\nG0 X1\nG1 X2 F100\n$C\n", "Idle"},              // on and off again: off resets the controller
        {"$C\nG1 X2 F100\n$C\nG0 X3\nG0 X0\n", "Idle"},      // and the lines after the reset still go
    };
    for (const auto& [text, state] : cases) {
        SCOPED_TRACE(text);
        m_inbox.Clear();
        PtyController pty(&PtyController::Ok, 1);
        pty.SetFirmware(Firmware());
        Use(pty.SlavePath());
        ASSERT_EQ(SendText(2, text), 1);
        const Message end = m_inbox.WaitEnd();
        EXPECT_EQ(end.nCode, KS_CODE_FINISHED) << end.text;
        EXPECT_EQ(pty.State(), state);
        EXPECT_EQ(pty.ReceivedLines(), AsLines(text));
    }
}

TEST_F(LinkServiceTest, StopDuringMotionWaitsForTheHoldAndLeavesTheControllerIdle) {
    for (const bool kept : {false, true}) {  // held whole, or written in blocks as it streams
        SCOPED_TRACE(kept ? "kept" : "held");
        m_inbox.Clear();
        PtyController pty(&PtyController::Ok, 4);
        pty.SetFirmware(Firmware("Idle", 300, 2000));  // moving whatever the test machine's load
        pty.SetSettings(kBriskSettings);
        Use(pty.SlavePath());
        PenListHandle pens;
        AddLongJob(pens.Address(), 400);
        ASSERT_EQ(Send(2, pens.Get(), kept), 1);
        ASSERT_TRUE(m_inbox.WaitDone(20));
        ASSERT_EQ(pty.State(), "Run");
        LinkService::Instance().StopNow();
        const Message end = m_inbox.WaitEnd();
        EXPECT_EQ(end.nCode, KS_CODE_STOPPED);
        EXPECT_NE(end.text.find("Stopped by the operator"), std::string::npos) << end.text;
        EXPECT_EQ(end.text.find("reset while still moving"), std::string::npos) << end.text;
        EXPECT_EQ(pty.State(), "Idle");  // no ALARM:3: the reset came after Hold:0
        // The stopped controller takes the next job.
        m_inbox.Clear();
        PenListHandle small;
        AddLongJob(small.Address(), 3);
        ASSERT_EQ(Send(2, small.Get(), kept), 1);
        EXPECT_EQ(m_inbox.WaitEnd().nCode, KS_CODE_FINISHED);
    }
}

TEST_F(LinkServiceTest, AHoldThatNeverCompletesIsResetAnywayAndSaysSo) {
    PtyController pty(&PtyController::Ok, 4);
    pty.SetFirmware(Firmware("Idle", -1, 2000));
    pty.SetSettings(kBriskSettings);  // 1200 mm/min at 100 mm/s²: 0.2 s, plus the margin
    Use(pty.SlavePath());
    PenListHandle pens;
    AddLongJob(pens.Address(), 400);
    ASSERT_EQ(Send(2, pens.Get()), 1);
    ASSERT_TRUE(m_inbox.WaitDone(20));
    const auto start = std::chrono::steady_clock::now();
    LinkService::Instance().StopNow();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));  // bounded, never a hang
    const Message end = m_inbox.WaitEnd();
    EXPECT_EQ(end.nCode, KS_CODE_STOPPED);
    EXPECT_NE(end.text.find("did not complete"), std::string::npos) << end.text;
    EXPECT_NE(end.text.find("unlocking ($X)"), std::string::npos) << end.text;
    EXPECT_TRUE(pty.GotReset());
    EXPECT_EQ(pty.State(), "Alarm");
}

TEST_F(LinkServiceTest, AFeedOnAnAxisTheControllerLacksIsRefusedBeforeAnythingIsSent) {
    PtyController pty(&PtyController::Ok);
    pty.SetFirmware(Firmware());
    Use(pty.SlavePath());
    PenListHandle pens;
    AddVectorPen(pens.Address());
    JobHeader h = MakeHeader(pens.Get(), 2);
    h.nFeedCount = 2;
    h.dFeedLength = 30;
    LinkParams lp = MakeParams(0);
    for (const bool kept : {false, true}) {  // the body held, or only counted before the stream
        SCOPED_TRACE(kept ? "kept" : "held");
        m_inbox.Clear();
        ASSERT_EQ(SendHeader(h, kept), 1);
        const Message end = m_inbox.WaitEnd();
        EXPECT_EQ(end.nCode, KS_CODE_FAILED);
        EXPECT_NE(end.text.find("has the axes XYZ; the job moves A, which it lacks"), std::string::npos) << end.text;
        EXPECT_NE(end.text.find("AxisFeed=A"), std::string::npos) << end.text;
        EXPECT_NE(end.text.find("Nothing was sent."), std::string::npos) << end.text;
        EXPECT_EQ(pty.ReceivedLines(), "");
    }
    // The same job goes to a four-axis controller.
    m_inbox.Clear();
    PtyController four(&PtyController::Ok);
    PtyController::Firmware fw = Firmware();
    fw.nAxes = 4;
    four.SetFirmware(fw);
    Use(four.SlavePath());
    ASSERT_EQ(LinkService::Instance().DataProcess(&lp, &h), 1);
    EXPECT_EQ(m_inbox.WaitEnd().nCode, KS_CODE_FINISHED);
    EXPECT_NE(four.ReceivedLines().find("G91 G0 A30"), std::string::npos);
}

TEST_F(LinkServiceTest, AnEchoingDeviceAnswersButNotAsAController) {
    PtyController pty([](const std::string& line, int) { return line + "\n"; });
    pty.SetStatusReply("?");  // every byte comes back as it went
    Use(pty.SlavePath());
    ASSERT_EQ(SendText(2, "G0 X1\n"), 1);
    const Message end = m_inbox.WaitEnd();
    EXPECT_EQ(end.nCode, KS_CODE_FAILED);
    EXPECT_NE(end.text.find("answers, but not as a GRBL controller"), std::string::npos) << end.text;
    EXPECT_NE(end.text.find("Nothing was sent."), std::string::npos) << end.text;
}

TEST_F(LinkServiceTest, MisbehavingControllersStopTheJobWithASentence) {
    struct Case {
        const char* name;
        PtyController::Responder responder;
        bool flood;
        const char* unasked;   // written to the link once 30 lines are done
        const char* expect;
    };
    const Case cases[] = {
        {"double ok", [](const std::string&, int no) { return std::string(no == 50 ? "ok\r\nok\r\n" : "ok\r\n"); },
         false, nullptr, "answered a line that was never sent"},
        {"answers to lines never sent", &PtyController::Ok, false, "ok\r\nok\r\nok\r\n",
         "answered a line that was never sent"},
        {"alarm mid-job",
         [](const std::string&, int no) { return std::string(no == 60 ? "ALARM:1\r\n" : "ok\r\n"); }, false,
         nullptr, "ALARM:1 (hard limit triggered"},
        {"greeting mid-job", &PtyController::Ok, false, "\r\nGrbl 1.1h ['$' for help]\r\n", "reset itself during the job"},
        {"status flood",
         [](const std::string&, int no) { return std::string(no < 40 ? "ok\r\n" : ""); }, true, nullptr,
         "stopped answering"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_inbox.Clear();
        PtyController pty(c.responder, 2);
        pty.SetFirmware(Firmware());
        Use(pty.SlavePath(), 800);
        PenListHandle pens;
        AddLongJob(pens.Address(), 150);
        ASSERT_EQ(Send(2, pens.Get()), 1);
        if (c.unasked != nullptr) {
            ASSERT_TRUE(m_inbox.WaitDone(30));
            pty.Write(c.unasked);
        }
        if (c.flood) {
            ASSERT_TRUE(m_inbox.WaitDone(30));
            pty.SetFlood(true);
        }
        const Message end = m_inbox.WaitEnd();
        EXPECT_EQ(end.nCode, KS_CODE_FAILED);
        EXPECT_NE(end.text.find(c.expect), std::string::npos) << end.text;
        EXPECT_NE(end.text.find(" lines were done"), std::string::npos) << end.text;
        EXPECT_EQ(pty.LinesAfterAlarm(50), 0) << end.text;  // not one program line after an alarm
        pty.SetFlood(false);
        LinkService::Instance().StopNow();
    }
}

TEST_F(LinkServiceTest, MachineStatusWhileIdleAndWhileAJobRuns) {
    PtyController pty(&PtyController::Ok, 5);
    pty.SetFirmware(Firmware());
    pty.SetSettings(kBriskSettings);
    Use(pty.SlavePath());
    auto& link = LinkService::Instance();
    auto waitLive = [&](KS_MachineStatus& st) {
        for (int i = 0; i < 150; ++i) {
            if (link.GetMachineStatus(2, &st) == 1) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    };
    KS_MachineStatus st{};
    ASSERT_TRUE(waitLive(st)) << st.szMessage;
    EXPECT_EQ(st.bConnected, 1);
    EXPECT_EQ(st.nState, KS_STATE_IDLE);
    EXPECT_STREQ(st.szState, "Idle");
    EXPECT_STREQ(st.szAxes, "XYZ");
    EXPECT_EQ(st.bHomingEnabled, 1);
    EXPECT_EQ(st.bLaserMode, 1);
    EXPECT_DOUBLE_EQ(st.dMaxTravel[0], 300);
    EXPECT_DOUBLE_EQ(st.dAcceleration[2], 100);
    EXPECT_EQ(st.bJobRunning, 0);
    // Asked far faster than five times a second: the controller still gets about five '?' a second.
    const size_t before = pty.Received().size();
    const auto start = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - start < std::chrono::seconds(1)) link.GetMachineStatus(2, &st);
    EXPECT_LE(pty.Received().size() - before, 8u);
    // A job takes the port over; the status comes from its session without a line of its own.
    PenListHandle pens;
    AddLongJob(pens.Address(), 120);
    ASSERT_EQ(Send(2, pens.Get()), 1);
    ASSERT_TRUE(m_inbox.WaitDone(20));
    bool sawRun = false;
    for (int i = 0; i < 100 && !sawRun; ++i) {
        sawRun = link.GetMachineStatus(2, &st) == 1 && st.nState == KS_STATE_RUN && st.bJobRunning == 1;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(sawRun) << st.szState;
    EXPECT_GT(st.dFeed, 0);
    EXPECT_EQ(m_inbox.WaitEnd().nCode, KS_CODE_FINISHED);
    EXPECT_EQ(pty.ReceivedLines().find("$#"), std::string::npos);
    // Not asked any more: the port is released.
    std::this_thread::sleep_for(std::chrono::milliseconds(2600));
    const int fd = open(pty.SlavePath().c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
    close(fd);
}

TEST_F(LinkServiceTest, MachineStatusInEveryState) {
    const std::pair<const char*, int32_t> states[] = {
        {"Hold:0", KS_STATE_HOLD}, {"Door:1", KS_STATE_DOOR}, {"Sleep", KS_STATE_SLEEP},
        {"Alarm", KS_STATE_ALARM}, {"Check", KS_STATE_CHECK},
    };
    std::vector<std::unique_ptr<PtyController>> ptys;
    MachineProfile p = TestProfile();
    p.nConnectTimeoutMs = 1000;
    for (int i = 0; i < 5; ++i) {
        ptys.push_back(std::make_unique<PtyController>(&PtyController::Ok));
        ptys.back()->SetFirmware(Firmware(states[i].first));
        p.arrDevices[2 + i] = ptys.back()->SlavePath();  // COM3..COM7
    }
    std::ofstream(m_dir.Path() + "machine.ini") << FormatProfile(p);
    LinkService::Instance().SetReceiver(&Inbox::Receive, &m_inbox, m_dir.Path().c_str());
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(states[i].first);
        KS_MachineStatus st{};
        int32_t r = 0;
        for (int k = 0; k < 150 && r != 1; ++k) {
            r = LinkService::Instance().GetMachineStatus(3 + i, &st);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        EXPECT_EQ(r, 1) << st.szMessage;
        EXPECT_EQ(st.nState, states[i].second);
        EXPECT_EQ(std::string(st.szState) + (st.nSubState >= 0 ? ":" + std::to_string(st.nSubState) : ""),
                  states[i].first);
    }
}

TEST_F(LinkServiceTest, MachineStatusWithoutAController) {
    PtyController pty([](const std::string&, int) { return std::string(); });
    pty.SetStatusReply("");
    Use(pty.SlavePath());
    KS_MachineStatus st{};
    int32_t r = 0;
    for (int i = 0; i < 150 && r == 0; ++i) {
        r = LinkService::Instance().GetMachineStatus(2, &st);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(r, -1);
    EXPECT_EQ(st.bConnected, 0);
    EXPECT_NE(std::string(st.szMessage).find("No controller answers on COM2"), std::string::npos) << st.szMessage;
    EXPECT_EQ(LinkService::Instance().GetMachineStatus(9, &st), -1);
}

TEST_F(LinkServiceTest, UnlockAndHomeAnswerInWords) {
    struct Case {
        const char* name;
        const char* state;
        std::function<int32_t()> call;
        PtyController::Responder responder;
        int32_t code;
        const char* expect;
        const char* after;
    };
    auto& link = LinkService::Instance();
    const Case cases[] = {
        {"unlock", "Alarm", [&] { return link.Unlock(2); }, &PtyController::Ok, KS_CODE_FINISHED,
         "is unlocked (it says \"Caution: Unlocked\")", "Idle"},
        {"unlock when not locked", "Idle", [&] { return link.Unlock(2); }, &PtyController::Ok, KS_CODE_FINISHED,
         "was not locked", "Idle"},
        {"home", "Alarm", [&] { return link.Home(2); }, &PtyController::Ok, KS_CODE_FINISHED, "is homed", "Idle"},
        {"home without a switch", "Alarm", [&] { return link.Home(2); },
         [](const std::string& l, int) { return std::string(l == "$H" ? "ALARM:9\r\n" : "ok\r\n"); }, KS_CODE_FAILED,
         "ALARM:9 \u2014 homing could not find the limit switch", "Alarm"},
        {"home with homing off", "Idle", [&] { return link.Home(2); },
         [](const std::string& l, int) { return std::string(l == "$H" ? "error:5\r\n" : "ok\r\n"); }, KS_CODE_FAILED,
         "error:5 \u2014 homing is not enabled", "Idle"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_inbox.Clear();
        PtyController pty(c.responder);
        pty.SetFirmware(Firmware(c.state));
        Use(pty.SlavePath());
        ASSERT_EQ(c.call(), 1);
        const Message end = m_inbox.WaitEnd(KS_MSG_MACHINE);
        EXPECT_EQ(end.nCode, c.code) << end.text;
        EXPECT_NE(end.text.find(c.expect), std::string::npos) << end.text;
        EXPECT_EQ(pty.State(), c.after);
    }
}

TEST_F(LinkServiceTest, HomingMayTakeLongerThanTheAnswerTimeoutWithoutAWord) {
    PtyController pty(&PtyController::Ok, 2500);  // the cycle takes 2.5 s, silent throughout
    PtyController::Firmware fw = Firmware("Alarm");
    fw.bSilentWhileHoming = true;
    pty.SetFirmware(fw);
    pty.SetSettings("$22=1\r\n$25=6000\r\n$130=10\r\n$131=10\r\n$132=10\r\n");
    Use(pty.SlavePath(), 1000);
    ASSERT_EQ(LinkService::Instance().Home(2), 1);
    const Message end = m_inbox.WaitEnd(KS_MSG_MACHINE);
    EXPECT_EQ(end.nCode, KS_CODE_FINISHED) << end.text;
    EXPECT_NE(end.text.find("is homed"), std::string::npos) << end.text;
}

TEST_F(LinkServiceTest, StopNowEndsAHomingCycleAtOnce) {
    PtyController pty(&PtyController::Ok, 8000);  // a long cycle
    pty.SetFirmware(Firmware("Alarm"));
    Use(pty.SlavePath());
    ASSERT_EQ(LinkService::Instance().Home(2), 1);
    ASSERT_TRUE(pty.WaitForLines([](const std::string& lines) { return lines.find("$H") != std::string::npos; }, 5000));
    const auto start = std::chrono::steady_clock::now();
    LinkService::Instance().StopNow();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));  // not the cycle's 8 s
    const Message end = m_inbox.WaitEnd(KS_MSG_MACHINE);
    EXPECT_EQ(end.nCode, KS_CODE_STOPPED) << end.text;
    EXPECT_TRUE(pty.GotFeedHold());
    EXPECT_TRUE(pty.GotReset());
}
