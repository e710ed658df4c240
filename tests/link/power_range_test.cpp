// The power range: the S words the link writes run 0..MaxPower of the profile, and
// the controller burns at full power at its $30 (every S above it is clamped). When
// the two differ, a job, a frame or a move with the laser on is refused before
// anything moves, with both values and the way to make them agree.
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "link/controller_kind.h"
#include "link/link_fixture.h"
#include "link/program_check.h"
#include "link/pty_controller.h"

using namespace dravikon;

namespace {

constexpr const char* kDiode = "\n[Machine:Diode]\nPort=2\nMaxPower=255\n";

void Append(const std::string& strDir, const char* pszText) { std::ofstream(strDir + "machine.ini", std::ios::app) << pszText; }

}  // namespace

TEST_F(LinkServiceTest, AJobRunsOnlyInThePowerRangeOfTheController) {
    struct Case {
        const char* name;
        const char* settings;  // the controller's $$ listing
        const char* machines;  // added to machine.ini
        const char* refusal;   // "" the job runs
    };
    const Case cases[] = {
        {"the same range", "$30=1000\r\n$32=1\r\n", "", ""},
        {"grblHAL writes decimals", "$30=1000.000\r\n", "", ""},
        {"no $30 reported: nothing to compare", "$32=1\r\n", "", ""},
        {"a board of 255 under a profile of 1000", "$30=255\r\n",  "",
         "The power range does not match: the controller on COM2 burns at full power at S255 ($30=255), but "
         "machine.ini writes full power as S1000 (MaxPower=1000 under [Machine]), so every power above 25.5 % would "
         "burn at full power. Set MaxPower=255 under [Machine] in machine.ini, or send $30=1000 to the controller. "
         "Nothing was sent."},
        {"a board of 10000", "$30=10000\r\n", "", "so the laser would never get more than 10.0 % of its power"},
        {"the named machine on the port matches", "$30=255\r\n", kDiode, ""},
        {"the named machine on the port does not", "$30=1000\r\n", kDiode,
         "S255 (MaxPower=255 under [Machine:Diode]), so the laser would never get more than 25.5 % of its power. "
         "Set MaxPower=1000 under [Machine:Diode]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PtyController pty(&PtyController::Ok);
        pty.SetSettings(c.settings);
        Use(pty.SlavePath());
        Append(m_dir.Path(), c.machines);
        m_inbox.Clear();
        PenListHandle pens;
        AddVectorPen(pens.Address());
        ASSERT_EQ(Send(2, pens.Get()), 1);
        const Message end = m_inbox.WaitEnd();
        if (*c.refusal == '\0') {
            EXPECT_EQ(end.nCode, KS_CODE_FINISHED) << end.text;
            continue;
        }
        EXPECT_EQ(end.nCode, KS_CODE_FAILED);
        EXPECT_EQ(end.nValue, 0);
        EXPECT_NE(end.text.find(c.refusal), std::string::npos) << end.text;
        EXPECT_NE(end.text.find("Nothing was sent."), std::string::npos) << end.text;
        EXPECT_EQ(pty.ReceivedLines().find("M4"), std::string::npos) << pty.ReceivedLines();
        EXPECT_EQ(pty.ReceivedLines().find("G1"), std::string::npos) << pty.ReceivedLines();
    }
}

// The fix offered: the controller's $30 written as the machine's MaxPower, in its own
// section, every other line kept; the job then runs.
TEST_F(LinkServiceTest, TheControllersFullPowerBecomesTheMachinesMaxPower) {
    auto& link = LinkService::Instance();
    int32_t full = 0, max = 0;
    for (const bool named : {false, true}) {
        SCOPED_TRACE(named ? "a named machine" : "the default machine");
        PtyController pty(&PtyController::Ok);
        pty.SetSettings(named ? "$30=1000\r\n" : "$30=255\r\n");
        Use(pty.SlavePath());
        if (named) Append(m_dir.Path(), kDiode);
        const std::string before = m_dir.Read("machine.ini");
        EXPECT_EQ(link.GetPowerRange(8, &full, &max), 0);  // nothing greeted there
        EXPECT_EQ(full, -1);
        m_inbox.Clear();
        PenListHandle pens;
        AddVectorPen(pens.Address());
        ASSERT_EQ(Send(2, pens.Get()), 1);
        ASSERT_EQ(m_inbox.WaitEnd().nCode, KS_CODE_FAILED);
        ASSERT_EQ(link.GetPowerRange(2, &full, &max), 1);
        EXPECT_EQ(full, named ? 1000 : 255);
        EXPECT_EQ(max, named ? 255 : 1000);
        std::string err;
        ASSERT_EQ(link.SetMaxPower(2, full, err), 1) << err;
        const std::string after = m_dir.Read("machine.ini");
        std::string expected = before;
        if (named)
            expected.replace(expected.rfind("MaxPower=255"), 12, "MaxPower=1000");
        else
            expected.replace(expected.find("MaxPower=1000"), 13, "MaxPower=255");
        EXPECT_EQ(after, expected);
        EXPECT_EQ(link.GetPowerRange(2, &full, &max), 0);
        m_inbox.Clear();
        ASSERT_EQ(Send(2, pens.Get()), 1);
        EXPECT_EQ(m_inbox.WaitEnd().nCode, KS_CODE_FINISHED);
    }
    std::string err;
    EXPECT_EQ(link.SetMaxPower(9, 255, err), 0);
    EXPECT_EQ(link.SetMaxPower(2, 0, err), 0);
    EXPECT_NE(err.find("1 to 1000000"), std::string::npos) << err;
}

// A job file was made for a range the link does not know: it is refused only when it
// asks for more than the controller's full power.
TEST_F(LinkServiceTest, AJobFileAskingBeyondTheControllersFullPowerIsRefused) {
    PtyController pty(&PtyController::Ok);
    pty.SetSettings("$30=255\r\n$32=1\r\n");
    Use(pty.SlavePath());
    ASSERT_EQ(SendText(2, "G21 G90\nM4 S200\nG1 X1 F600\nM5\n"), 1);
    EXPECT_EQ(m_inbox.WaitEnd().nCode, KS_CODE_FINISHED);
    m_inbox.Clear();
    ASSERT_EQ(SendText(2, "G21 G90\nM4 S200 (S9999 in a comment)\nG1 X2 F600 s 1000\nM5\n"), 1);
    const Message end = m_inbox.WaitEnd();
    EXPECT_EQ(end.nCode, KS_CODE_FAILED);
    EXPECT_NE(end.text.find("The job file asks for S1000, but the controller on COM2 burns at full power at S255 "
                            "($30=255) and would burn at full power for every S above 255. Make the file again for "
                            "MaxPower=255"),
              std::string::npos)
        << end.text;
    EXPECT_EQ(pty.ReceivedLines().find("X2"), std::string::npos);
}

// A frame traced with the laser on and a move with the laser on are written with
// MaxPower as well; without the laser they go on.
TEST_F(LinkServiceTest, AFrameOrMoveWithTheLaserKeepsToThePowerRange) {
    PtyController pty(&PtyController::Ok);
    pty.SetSettings("$30=255\r\n$32=1\r\n");
    Use(pty.SlavePath());
    auto& link = LinkService::Instance();
    ASSERT_EQ(link.Frame(0, 0, 10, 10, 500, 20, 2), 1);
    Message end = m_inbox.WaitEnd(KS_MSG_MACHINE);
    EXPECT_EQ(end.nCode, KS_CODE_FAILED);
    EXPECT_NE(end.text.find("($30=255), but machine.ini writes full power as S1000"), std::string::npos) << end.text;
    m_inbox.Clear();
    ASSERT_EQ(link.SoloAxisMove(1, 5, 1, 500, 10, 2), 1);
    end = m_inbox.WaitEnd(KS_MSG_MACHINE);
    EXPECT_EQ(end.nCode, KS_CODE_FAILED);
    EXPECT_NE(end.text.find("Set MaxPower=255"), std::string::npos) << end.text;
    EXPECT_EQ(pty.ReceivedLines().find("M3"), std::string::npos) << pty.ReceivedLines();
    m_inbox.Clear();
    ASSERT_EQ(link.Frame(0, 0, 10, 10, 0, 20, 2), 1);
    end = m_inbox.WaitEnd(KS_MSG_MACHINE);
    EXPECT_EQ(end.nCode, KS_CODE_FINISHED) << end.text;
}

TEST(PowerRange, TheHighestPowerOfAProgramIsReadAsTheControllerReadsIt) {
    EXPECT_EQ(HighestPower(""), -1);
    EXPECT_EQ(HighestPower("G21 G90\nG0 X1\n"), -1);
    EXPECT_EQ(HighestPower("M4 S100\nG1 X1 S255.5\n$30=9999\n(S5000)\nG1 X2 S10 ; S7000\n"), 255.5);
    EXPECT_EQ(HighestPower("g1x1s 300\r\n"), 300);
}
