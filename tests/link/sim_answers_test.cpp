// The simulated controller answers as a stock three-axis GRBL 1.1 board does, on the
// lines such a board refuses: axis words it lacks, settings writes and queries in
// check mode, jogs and G-code in alarm. The expected answers are the firmware's.
#include <chrono>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "link/sim_controller.h"

using namespace dravikon;

namespace {

// Sends one line and returns what the controller answers up to its ok or error:N,
// the lines joined by '|'; what came after is kept for the next question.
struct Talk {
    SimController& sim;
    std::string got;
    std::string operator()(const std::string& line);
};

std::string Talk::operator()(const std::string& line) {
    std::string err;
    sim.Write(line + "\n", 1000, err);
    std::string answer;
    const auto start = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - start < std::chrono::seconds(2)) {
        char buf[256];
        const int n = sim.Read(buf, sizeof buf, 20, err);
        if (n > 0) got.append(buf, static_cast<size_t>(n));
        size_t nl;
        while ((nl = got.find('\n')) != std::string::npos) {
            std::string l = got.substr(0, nl);
            got.erase(0, nl + 1);
            if (!l.empty() && l.back() == '\r') l.pop_back();
            if (l.empty()) continue;
            if (l.rfind("$", 0) == 0) continue;  // a settings listing
            answer += (answer.empty() ? "" : "|") + l;
            if (l == "ok" || l.rfind("error:", 0) == 0) return answer;
        }
    }
    return answer + "|(no answer)";
}

}  // namespace

TEST(SimAnswers, AsAStockThreeAxisBoard) {
    enum class Start { Idle, Check, Alarm };
    struct Case {
        Start start;
        const char* line;
        const char* firmware;  // what GRBL 1.1 answers
    };
    const Case cases[] = {
        // Axis words a three-axis board lacks.
        {Start::Idle, "G1 A5 F100", "error:20"},
        {Start::Idle, "G0 B1", "error:20"},
        {Start::Idle, "G91 G0 C-2", "error:20"},
        {Start::Idle, "$J=G91 A1 F100", "error:20"},
        {Start::Idle, "G0 X1 Y2 Z3", "ok"},
        // Idle, other refusals.
        {Start::Idle, "G1 X1", "error:22"},
        {Start::Idle, "$H", "error:5"},          // homing off ($22=0) as delivered
        {Start::Idle, "$99=1", "error:3"},
        {Start::Idle, "$32=1", "ok"},
        // Check mode: settings writes and the commands that need Idle are refused.
        {Start::Check, "$32=1", "error:8"},
        {Start::Check, "$22=1", "error:8"},
        {Start::Check, "$#", "error:8"},
        {Start::Check, "$H", "error:8"},
        {Start::Check, "$J=G91 X1 F100", "error:8"},
        {Start::Check, "G1 X5 F100", "ok"},
        {Start::Check, "$$", "ok"},
        {Start::Check, "$C", "[MSG:Disabled]|ok"},
        // Alarm: jogs, G-code and check mode are locked out; $X unlocks.
        {Start::Alarm, "$J=G91 X1 F100", "error:8"},
        {Start::Alarm, "G0 X1", "error:9"},
        {Start::Alarm, "$C", "error:8"},
        {Start::Alarm, "$32=1", "ok"},
        {Start::Alarm, "$X", "[MSG:Caution: Unlocked]|ok"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        auto machine = std::make_shared<SimMachine>();
        machine->bAlarm = c.start == Start::Alarm;
        SimController::Options o;
        o.nBaud = 1000000;
        SimController sim(machine, o);
        Talk Ask{sim, {}};
        if (c.start == Start::Check) {
            ASSERT_EQ(Ask("$C"), "[MSG:Enabled]|ok");
        }
        EXPECT_EQ(Ask(c.line), c.firmware);
    }
}

TEST(SimAnswers, CheckModeMovesNothingAndLeavingItResets) {
    auto machine = std::make_shared<SimMachine>();
    SimController::Options o;
    o.nBaud = 1000000;
    SimController sim(machine, o);
    Talk Ask{sim, {}};
    ASSERT_EQ(Ask("$C"), "[MSG:Enabled]|ok");
    EXPECT_EQ(Ask("G0 X7"), "ok");
    EXPECT_DOUBLE_EQ(machine->mpos[0], 0.0);
    EXPECT_EQ(Ask("$C"), "[MSG:Disabled]|ok");
    EXPECT_EQ(Ask("G0 X7"), "Grbl 1.1h ['$' for help]|ok");  // the reset's greeting comes first
    EXPECT_DOUBLE_EQ(machine->mpos[0], 7.0);
}

// Numbers with decimals read and written with a point whatever the program's locale
// (the window runs in the user's; the comma-locale run of this program checks it).
TEST(SimAnswers, DecimalsReadAndWrittenWithAPoint) {
    auto machine = std::make_shared<SimMachine>();
    SimController::Options o;
    o.nBaud = 1000000;
    SimController sim(machine, o);
    Talk Ask{sim, {}};
    EXPECT_EQ(Ask("G1 X12.5 Y3.25 F600.5"), "ok");
    EXPECT_DOUBLE_EQ(machine->mpos[0], 12.5);
    EXPECT_DOUBLE_EQ(machine->mpos[1], 3.25);
    EXPECT_EQ(Ask("G10 L20 P1 X2.5"), "ok");
    const std::string offsets = Ask("$#");
    EXPECT_NE(offsets.find("[G54:10.000,0.000,0.000]"), std::string::npos) << offsets;
    EXPECT_EQ(Ask("$120=12.5"), "ok");
    EXPECT_EQ(Ask("$121=1,5"), "error:2");
}

// Jogs fill the planner's 15 blocks; the 16th is answered only once a block has run.
TEST(SimAnswers, AFullPlannerHoldsTheNextJog) {
    auto machine = std::make_shared<SimMachine>();
    SimController::Options o;
    o.nBaud = 1000000;
    SimController sim(machine, o);
    Talk Ask{sim, {}};
    for (int i = 0; i < 15; ++i) ASSERT_EQ(Ask("$J=G91 X1 F60"), "ok") << i;  // 1 s each at 1 mm/s
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Ask("$J=G91 X1 F60"), "ok");
    const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GT(waited, 0.5) << "answered before a block had run";
    std::string err;
    sim.Write("\x85", 100, err);
}
