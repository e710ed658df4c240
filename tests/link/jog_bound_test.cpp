// How much motion a held jog leaves queued in the controller, against a controller on
// a pseudo-terminal whose head runs its jogs down in time: at any moment, at the speed
// asked for and at one beyond the controller's maximum rate, when the key comes up, and
// when the program holding the jog is killed.
#include <algorithm>
#include <chrono>
#include <csignal>
#include <string>
#include <thread>

#include <spawn.h>
#include <sys/wait.h>

#include "layout/number_text.h"
#include "link/link_fixture.h"
#include "link/pty_controller.h"
#include "link/sim_controller.h"

extern char** environ;

using namespace dravikon;

namespace {

constexpr double kBoundSeconds = 0.5;   // the most motion a jog may leave queued
constexpr double kMaxRate = 500;        // mm/min, the stock settings' $110

long long SteadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

size_t Count(const std::string& s, const std::string& what, size_t from = 0) {
    size_t n = 0;
    for (size_t p = s.find(what, from); p != std::string::npos; p = s.find(what, p + 1)) ++n;
    return n;
}

// Sum of the X distances of the "$J=" lines.
double JogDistance(const std::string& lines) {
    double sum = 0;
    for (size_t p = lines.find("$J="); p != std::string::npos; p = lines.find("$J=", p + 1)) {
        const size_t x = lines.find('X', p);
        if (x != std::string::npos) sum += ParseNumber<double>(std::string_view(lines).substr(x + 1));
    }
    return sum;
}

using JogBoundTest = LinkServiceTest;

struct SpeedCase {
    double dAsked;     // mm/s
    double dRunMmMin;  // what the controller runs
};
const SpeedCase kSpeeds[] = {{5.0, 300.0}, {50.0, kMaxRate}};

}  // namespace

TEST_F(JogBoundTest, HeldJogNeverQueuesHalfASecondAndStopsOnRelease) {
    for (const SpeedCase& c : kSpeeds) {
        SCOPED_TRACE(c.dAsked);
        m_inbox.Clear();
        PtyController pty(&PtyController::Ok);
        pty.SetJogMotion(kMaxRate);
        Use(pty.SlavePath());
        auto& link = LinkService::Instance();
        ASSERT_EQ(link.JogStart(1, 1, c.dAsked, 2), 1);
        double most = 0;
        for (long long until = SteadyMs() + 1500; SteadyMs() < until;) {
            most = std::max(most, pty.JogQueuedSeconds());
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            if (SteadyMs() % 250 < 5) link.JogStart(1, 1, c.dAsked, 2);  // held: confirmed
        }
        EXPECT_LT(most, kBoundSeconds);
        RecordProperty("most_queued_ms_" + FormatNumber(c.dAsked, 0), std::to_string(static_cast<int>(most * 1000)));
        const double moved = pty.JogPosition();
        EXPECT_GT(moved, c.dRunMmMin / 60.0 * 1.0) << "the head ran well below the speed";
        const long long released = SteadyMs();
        link.JogStop();
        EXPECT_EQ(m_inbox.WaitEnd(KS_MSG_MACHINE).nCode, KS_CODE_FINISHED);
        const long long cancel = pty.FirstArrivalMs('\x85');
        const long long lastStep = pty.LastLineMs("$J=");
        ASSERT_GE(cancel, 0);
        EXPECT_LT(cancel - released, 50);
        EXPECT_LE(lastStep, cancel) << "a jog step went out after the release";
        EXPECT_LE(pty.LastMotionMs(), cancel + 5);
        // Every step at the speed the controller runs.
        const std::string first = pty.ReceivedLines().substr(0, pty.ReceivedLines().find('\n'));
        EXPECT_EQ(first.substr(first.rfind(' ')), " F" + FormatNumber(c.dRunMmMin, 0)) << first;
        RecordProperty("last_step_to_release_ms_" + FormatNumber(c.dAsked, 0), std::to_string(lastStep - released));
    }
}

// A controller that answers every step but whose head never moves (or whose reports
// never show it): no more than the queue is sent.
TEST_F(JogBoundTest, AControllerThatNeverMovesGetsNoMoreThanTheQueue) {
    PtyController pty(&PtyController::Ok);
    Use(pty.SlavePath());
    auto& link = LinkService::Instance();
    ASSERT_EQ(link.JogStart(1, 1, 1e9, 2), 1);  // an absurd speed: the controller's rate
    for (int i = 0; i < 6; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        link.JogStart(1, 1, 1e9, 2);
    }
    link.JogStop();
    EXPECT_EQ(m_inbox.WaitEnd(KS_MSG_MACHINE).nCode, KS_CODE_FINISHED);
    EXPECT_LE(JogDistance(pty.ReceivedLines()), kBoundSeconds * kMaxRate / 60.0);
    EXPECT_GE(Count(pty.ReceivedLines(), "$J="), 2u);
}

// The program holding the jog is killed (SIGKILL: nothing of it runs any more): the
// controller has less than half a second of motion left, and the head stops within it.
TEST_F(JogBoundTest, AKilledProgramLeavesLessThanHalfASecondOfMotion) {
    for (const SpeedCase& c : kSpeeds) {
        SCOPED_TRACE(c.dAsked);
        PtyController pty(&PtyController::Ok);
        pty.SetJogMotion(kMaxRate);
        Use(pty.SlavePath());
        const std::string speed = FormatNumber(c.dAsked, 1);
        const std::string dir = m_dir.Path();
        char* args[] = {const_cast<char*>(CORVEXA_JOG_CHILD), const_cast<char*>(dir.c_str()),
                        const_cast<char*>(speed.c_str()), nullptr};
        pid_t pid = 0;
        ASSERT_EQ(posix_spawn(&pid, CORVEXA_JOG_CHILD, nullptr, nullptr, args, environ), 0);
        ASSERT_TRUE(pty.WaitForLines([](const std::string& l) { return Count(l, "$J=") >= 3; }, 10000));
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        const long long killed = SteadyMs();
        const double left = pty.JogQueuedSeconds();
        EXPECT_LT(left, kBoundSeconds);
        EXPECT_TRUE(WIFSIGNALED(status));
        // The head runs down what was queued, then stands.
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        EXPECT_LT(pty.LastMotionMs() - killed, static_cast<long long>(kBoundSeconds * 1000));
        EXPECT_LE(pty.LastLineMs("$J="), killed);
        RecordProperty("queued_at_kill_ms_" + FormatNumber(c.dAsked, 0), std::to_string(static_cast<int>(left * 1000)));
    }
}

// The simulated controller (COM1) jogs as the firmware does: a jog held three times as
// long goes about three times as far, the head stops within the deceleration distance
// of the cancel, and the live status shows it moving the whole time.
TEST_F(JogBoundTest, SimulatorMovesWhileHeldAndDeceleratesOnCancel) {
    WriteTestProfile(m_dir.Path(), "sim", 1500);
    {
        // COM1 is the simulator in every profile.
        LinkService::Instance().SetReceiver(&Inbox::Receive, &m_inbox, m_dir.Path().c_str());
    }
    auto& link = LinkService::Instance();
    const std::shared_ptr<SimMachine> machine = SharedSimMachine();
    auto x = [&] {
        std::lock_guard<std::mutex> lock(machine->mutex);
        return machine->mpos[0];
    };
    const double v = 2.0, a = 10.0;  // mm/s; the simulator's $120
    double travel[2] = {};
    int index = 0;
    for (int holdMs : {500, 1500}) {
        m_inbox.Clear();
        const double x0 = x();
        ASSERT_EQ(link.JogStart(1, 1, v, 1), 1);
        // The hold counts from the first motion (after the greeting).
        const long long asked = SteadyMs();
        while (x() == x0 && SteadyMs() - asked < 5000) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_NE(x(), x0);
        const long long started = SteadyMs();
        int live = 0, samples = 0;
        double last = x0;
        bool forward = true;
        while (SteadyMs() - started < holdMs) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            KS_MachineStatus st{};
            const int32_t r = link.GetMachineStatus(1, &st);
            ++samples;
            if (r == 1 && st.nState == KS_STATE_JOG) ++live;
            forward = forward && st.dMachinePos[0] >= last - 1e-9;
            last = st.dMachinePos[0];
            link.JogStart(1, 1, v, 1);  // held
        }
        const double atCancel = x();
        link.JogStop();
        ASSERT_EQ(m_inbox.WaitEnd(KS_MSG_MACHINE).nCode, KS_CODE_FINISHED);
        const double end = x();
        EXPECT_LE(end - atCancel, v * v / (2 * a) + 0.05) << "beyond the deceleration distance";
        EXPECT_GE(live, samples - 1) << "the live status did not show the jog";
        EXPECT_TRUE(forward);
        travel[index++] = end - x0;
    }
    EXPECT_NEAR(travel[1] / travel[0], 3.0, 0.45) << travel[0] << " mm, " << travel[1] << " mm";
    RecordProperty("sim_travel_0_5s_mm", FormatNumber(travel[0], 3));
    RecordProperty("sim_travel_1_5s_mm", FormatNumber(travel[1], 3));
}

// A controller that never answers a jog step: one step goes out, the release cancels
// it at once, and the jog ends with the controller's silence in words.
TEST_F(JogBoundTest, AControllerThatNeverConfirmsGetsOneStep) {
    PtyController pty([](const std::string& line, int) { return line.rfind("$J=", 0) == 0 ? std::string() : std::string("ok\r\n"); });
    pty.SetJogMotion(kMaxRate);
    Use(pty.SlavePath(), 800);
    auto& link = LinkService::Instance();
    ASSERT_EQ(link.JogStart(1, 1, 50, 2), 1);
    ASSERT_TRUE(pty.WaitForLines([](const std::string& l) { return l.find("$J=") != std::string::npos; }, 5000));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const long long released = SteadyMs();
    link.JogStop();
    long long cancel = -1;
    for (int i = 0; i < 100 && cancel < 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        cancel = pty.FirstArrivalMs('\x85');
    }
    ASSERT_GE(cancel, 0);
    EXPECT_LT(cancel - released, 50);
    const Message end = m_inbox.WaitEnd(KS_MSG_MACHINE);
    EXPECT_EQ(end.nCode, KS_CODE_FAILED) << end.text;
    EXPECT_FALSE(end.text.empty());
    EXPECT_EQ(Count(pty.ReceivedLines(), "$J="), 1u);
}
