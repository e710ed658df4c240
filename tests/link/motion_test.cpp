// Held jogs and framing against the pseudo-terminal controller and the simulator.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <limits>
#include <thread>

#include "link/link_fixture.h"
#include "link/pty_controller.h"
#include "link/sim_controller.h"
#include "layout/number_text.h"

using namespace dravikon;

namespace {

long long SteadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

size_t Count(const std::string& s, const std::string& what, size_t from = 0) {
    size_t n = 0;
    for (size_t p = s.find(what, from); p != std::string::npos; p = s.find(what, p + 1)) ++n;
    return n;
}

// Waits until the controller has received at least n jog steps.
bool WaitJogLines(const PtyController& pty, size_t n) {
    return pty.WaitForLines([n](const std::string& lines) { return Count(lines, "$J=") >= n; }, 5000);
}

using MotionTest = LinkServiceTest;

}  // namespace

TEST_F(MotionTest, ReleaseMidJogCancelsAtOnceAndSendsNoFurtherStep) {
    // A controller whose planner is full: each step is answered only after 40 ms.
    PtyController pty(&PtyController::Ok, 40);
    Use(pty.SlavePath());
    auto& link = LinkService::Instance();
    ASSERT_EQ(link.JogStart(1, -1, 20, 2), 1);
    ASSERT_TRUE(WaitJogLines(pty, 3));
    EXPECT_EQ(link.JogStart(1, -1, 20, 2), 1);  // confirmed while held
    EXPECT_EQ(link.JogStart(2, 1, 20, 2), 0);   // another jog while one is held is refused
    const long long released = SteadyMs();
    link.JogStop();
    const Message end = m_inbox.WaitEnd(KS_MSG_MACHINE);
    EXPECT_EQ(end.nCode, KS_CODE_FINISHED) << end.text;
    const long long cancelled = pty.FirstArrivalMs('\x85');
    ASSERT_GE(cancelled, 0);
    EXPECT_LT(cancelled - released, 50);
    const std::string all = pty.Received();
    const size_t at = all.find('\x85');
    EXPECT_EQ(Count(all, "$J=", at), 0u) << "a jog step went out after the release";
    const std::string first = pty.ReceivedLines().substr(0, pty.ReceivedLines().find('\n'));
    EXPECT_EQ(first.substr(0, 13), "$J=G91 G21 X-");
    // 20 mm/s asked, 1200 mm/min: the controller runs its $110=500.
    EXPECT_EQ(first.substr(first.size() - 5), " F500");
}

TEST_F(MotionTest, AJogNobodyConfirmsStopsByItself) {
    PtyController pty(&PtyController::Ok, 20);
    Use(pty.SlavePath());
    ASSERT_EQ(LinkService::Instance().JogStart(2, 1, 10, 2), 1);
    const Message end = m_inbox.WaitEnd(KS_MSG_MACHINE);
    EXPECT_EQ(end.nCode, KS_CODE_FINISHED);
    EXPECT_NE(end.text.find("stopped by itself"), std::string::npos) << end.text;
    EXPECT_GE(pty.FirstArrivalMs('\x85'), 0);
}

TEST_F(MotionTest, JogRefusedByTheControllerEndsWithItsReason) {
    PtyController pty([](const std::string& line, int) {
        return line.rfind("$J=", 0) == 0 ? std::string("error:15\r\n") : std::string("ok\r\n");
    });
    Use(pty.SlavePath());
    ASSERT_EQ(LinkService::Instance().JogStart(1, 1, 10, 2), 1);
    const Message end = m_inbox.WaitEnd(KS_MSG_MACHINE);
    EXPECT_EQ(end.nCode, KS_CODE_FAILED);
    EXPECT_NE(end.text.find("beyond the machine's travel"), std::string::npos) << end.text;
    LinkService::Instance().JogStop();  // after the end: nothing to do
}

TEST_F(MotionTest, FrameTracesTheBoxCornersAndReturnsToTheAnchor) {
    struct Case {
        int32_t intensity;
        int laserMode;   // the controller's $32
        std::string lines;
    };
    const Case cases[] = {
        {0, 0, "G21 G90\nM5\nG0 X-20 Y-15\nG1 X20 Y-15 F1200\nG1 X20 Y15\nG1 X-20 Y15\nG1 X-20 Y-15\nM5\nG0 X0 Y0\n"},
        // With the laser on: dynamic power, in laser mode only.
        {250, 1, "G21 G90\nM5\nG0 X-20 Y-15\nM4 S25\nG1 X20 Y-15 F1200\nG1 X20 Y15\nG1 X-20 Y15\nG1 X-20 Y-15\nM5\nG0 X0 Y0\n"},
        {250, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.intensity);
        SCOPED_TRACE(c.laserMode);
        m_inbox.Clear();
        PtyController pty(&PtyController::Ok);
        std::string settings = PtyController::kStockSettings;
        settings.replace(settings.find("$32=0"), 5, "$32=" + std::to_string(c.laserMode));
        pty.SetSettings(settings);
        Use(pty.SlavePath());
        ASSERT_EQ(LinkService::Instance().Frame(-20, -15, 20, 15, c.intensity, 20, 2), 1);
        const Message end = m_inbox.WaitEnd(KS_MSG_MACHINE);
        EXPECT_EQ(pty.ReceivedLines(), c.lines);
        if (c.lines.empty()) {
            EXPECT_EQ(end.nCode, KS_CODE_FAILED);
            EXPECT_NE(end.text.find("not in laser mode ($32=0)"), std::string::npos) << end.text;
            EXPECT_NE(end.text.find("send $32=1"), std::string::npos) << end.text;
        } else {
            EXPECT_EQ(end.nCode, KS_CODE_FINISHED) << end.text;
        }
    }
}

TEST_F(MotionTest, BadFramesAndJogsAreRefusedBeforeAnythingIsSent) {
    Use("sim");
    auto& link = LinkService::Instance();
    EXPECT_EQ(link.Frame(0, 0, 1e9, 1, 0, 10, 1), 0);
    EXPECT_EQ(link.Frame(5, 0, 1, 1, 0, 10, 1), 0);
    EXPECT_EQ(link.Frame(0, 0, 1, 1, 0, -3, 1), 0);
    EXPECT_EQ(link.JogStart(4, 1, 10, 1), 0);
    EXPECT_EQ(link.JogStart(1, 0, 10, 1), 0);
    EXPECT_EQ(link.JogStart(1, 1, std::numeric_limits<double>::infinity(), 1), 0);
    for (const Message& m : m_inbox.All()) EXPECT_EQ(m.nCode, KS_CODE_FAILED);
}

TEST_F(MotionTest, SimulatorJogsAtTheFeedAndFramesAboutTheAnchor) {
    Use("sim");
    auto& link = LinkService::Instance();
    const std::shared_ptr<SimMachine> machine = SharedSimMachine();
    double x0 = 0, rate = 0;
    {
        std::lock_guard<std::mutex> lock(machine->mutex);
        x0 = machine->mpos[0];
        rate = ParseNumber<double>(machine->strSettings[110]) / 60.0;
    }
    // 10 mm/s asked: the simulator runs its $110 (500 mm/min), and no more than half a
    // second of motion is ever queued ahead of the head.
    ASSERT_EQ(link.JogStart(1, 1, 10, 1), 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    link.JogStop();
    Message end = m_inbox.WaitEnd(KS_MSG_MACHINE);
    ASSERT_EQ(end.nCode, KS_CODE_FINISHED) << end.text;
    double x1 = 0;
    {
        std::lock_guard<std::mutex> lock(machine->mutex);
        x1 = machine->mpos[0];
    }
    EXPECT_GT(x1, x0);
    EXPECT_LE(x1 - x0, rate * (0.3 + 0.5) + 1e-9);

    m_inbox.Clear();
    ASSERT_EQ(link.Frame(1, 2, 3, 4, 0, 10, 1), 1);
    end = m_inbox.WaitEnd(KS_MSG_MACHINE);
    ASSERT_EQ(end.nCode, KS_CODE_FINISHED) << end.text;
    std::lock_guard<std::mutex> lock(machine->mutex);
    const double* wco = machine->wcs[machine->nActiveWcs];
    EXPECT_DOUBLE_EQ(machine->mpos[0], wco[0]);  // back at the anchor
    EXPECT_DOUBLE_EQ(machine->mpos[1], wco[1]);
}

TEST_F(MotionTest, AnAlarmRaisedByACommandStaysInTheLiveStatus) {
    PtyController pty([](const std::string& line, int) {
        return line == "$H" ? std::string("ALARM:9\r\n") : std::string("ok\r\n");
    });
    pty.SetFirmware(PtyController::Firmware());
    Use(pty.SlavePath());
    auto& link = LinkService::Instance();
    ASSERT_EQ(link.Home(2), 1);
    EXPECT_EQ(m_inbox.WaitEnd(KS_MSG_MACHINE).nCode, KS_CODE_FAILED);
    KS_MachineStatus st{};
    int32_t r = 0;
    for (int i = 0; i < 100 && r != 1; ++i) {
        r = link.GetMachineStatus(2, &st);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_EQ(r, 1) << st.szMessage;
    EXPECT_EQ(st.nState, KS_STATE_ALARM);
    EXPECT_EQ(st.nLastAlarm, 9);
}

// A move with the light on runs only in laser mode; without it nothing is sent.
TEST_F(MotionTest, AMoveWithTheLightOnIsRefusedWithoutLaserMode) {
    PtyController pty(&PtyController::Ok);  // the stock settings: $32=0
    Use(pty.SlavePath());
    ASSERT_EQ(LinkService::Instance().SoloAxisMove(1, 5, 1, 1000, 10, 2), 1);
    const Message end = m_inbox.WaitEnd(KS_MSG_MACHINE);
    EXPECT_EQ(end.nCode, KS_CODE_FAILED);
    EXPECT_NE(end.text.find("send $32=1"), std::string::npos) << end.text;
    EXPECT_EQ(pty.ReceivedLines(), "");
}

// A controller that reports the work position ($10=0) sends its work offset only now and
// then: the reports between are placed with the offset last reported, so the machine
// position a jog is measured by does not jump.
TEST_F(MotionTest, WorkPositionReportsWithoutTheOffsetKeepTheMachinePosition) {
    PtyController pty(&PtyController::Ok);
    pty.SetStatusReply("<Idle|WPos:1.000,2.000,0.000|FS:0,0|WCO:10.000,0.000,0.000>\r\n");
    Use(pty.SlavePath());
    auto& link = LinkService::Instance();
    KS_MachineStatus st{};
    auto waitFor = [&](double x) {
        for (int i = 0; i < 150; ++i) {
            if (link.GetMachineStatus(2, &st) == 1 && st.dWorkPos[0] == x) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    };
    ASSERT_TRUE(waitFor(1.0)) << st.szMessage;
    EXPECT_DOUBLE_EQ(st.dMachinePos[0], 11.0);
    pty.SetStatusReply("<Idle|WPos:1.500,2.000,0.000|FS:0,0>\r\n");
    ASSERT_TRUE(waitFor(1.5));
    EXPECT_DOUBLE_EQ(st.dMachinePos[0], 11.5);
}
