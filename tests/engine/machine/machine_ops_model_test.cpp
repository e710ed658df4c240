// What the machine dialog adds: the live status in words, unlock and homing, held
// and stepped jogs, framing, and the values they refuse.
#include <cstring>

#include <gtest/gtest.h>

#include "engine/machine/machine_ops_model.h"
#include "engine/machine/machine_texts.h"
#include "engine/machine/motion_texts.h"
#include "engine/machine/port_texts.h"
#include <functional>
#include "engine/settings/data_dir.h"
#include "engine/machine/recording_link.h"
#include "support/temp_dir.h"

namespace {

class FixedProfile : public IComProfile {
public:
    int ReadComValue() const override { return 1; }
    void WriteComValue(int) override {}
};

KS_MachineStatus Live(int32_t nState) {
    KS_MachineStatus s{};
    s.bConnected = 1;
    s.nState = nState;
    s.nAxes = 3;
    std::strcpy(s.szAxes, "XYZ");
    s.dMachinePos[0] = -90;
    s.dWorkPos[0] = 10;
    s.dWorkPos[1] = -2.5;
    s.dFeed = 600;
    s.dPower = 250;
    s.dMaxPower = 1000;
    s.bHomingEnabled = 1;
    s.dMaxTravel[0] = 400;
    s.dMaxTravel[1] = 300;
    s.dMaxTravel[2] = 50;
    return s;
}

class MachineOpsModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dlg.OnInitDialog();
        m_dlg.m_nPortPos = 1;
        m_dlg.m_strSpeed = "6";  // m/min = 100 mm/s
        m_link.m_calls.clear();
    }
    TempDataDir m_data;
    RecordingLink m_link;
    FixedProfile m_profile;
    CMachineDlgModel m_dlg{m_link, m_profile, g_strInterfaceMsgPath};
    CMachineOpsModel m_ops{m_link, m_dlg};
};

}  // namespace

TEST_F(MachineOpsModelTest, StatusInWordsFromTheLink) {
    m_link.m_status = Live(KS_STATE_IDLE);
    m_ops.PollStatus();
    EXPECT_EQ(m_link.m_nStatusPort, 2);
    EXPECT_TRUE(m_ops.m_status.bConnected);
    EXPECT_EQ(m_ops.m_status.strState, MText(MachineText::StateIdle));
    EXPECT_EQ(m_ops.m_status.strWork, "X 10.000  Y -2.500  Z 0.000");
    EXPECT_EQ(m_ops.m_status.strMachine, "X -90.000  Y 0.000  Z 0.000");
    EXPECT_EQ(m_ops.m_status.strFeed, "600");
    EXPECT_EQ(m_ops.m_status.strPower, "25 %");
    EXPECT_EQ(m_dlg.m_dTravel[0], 400);  // moves are now checked against the travel

    m_link.m_status = Live(KS_STATE_ALARM);
    m_link.m_status.nLastAlarm = 9;
    m_ops.PollStatus();
    EXPECT_EQ(m_ops.m_status.strState, MText(MachineText::StateAlarm) + " \u2014 ALARM:9 \u2014 " +
                                           IText(kMachineSegment, static_cast<int>(MachineText::AlarmFirst) + 8));
}

// A controller whose full power ($30) is not the machine's MaxPower is named in the
// status before anything is tried.
TEST_F(MachineOpsModelTest, APowerRangeThatDiffersIsNamedInTheStatus) {
    m_link.m_status = Live(KS_STATE_IDLE);
    m_ops.PollStatus();
    const std::string plain = m_ops.m_status.strController;
    EXPECT_EQ(plain.find("MaxPower"), std::string::npos);
    m_link.m_nFullPower = 255;
    m_ops.PollStatus();
    std::string note = PText(PortText::PowerMismatchNote);
    note.replace(note.find("%1"), 2, "255");
    note.replace(note.find("%2"), 2, "1000");
    EXPECT_EQ(m_ops.m_status.strController, note);
    m_link.m_nFullPower = 1000;
    m_ops.PollStatus();
    EXPECT_EQ(m_ops.m_status.strController, plain);
}

// The link reconnecting between two commands: the last live report stays for a second
// (five polls), on the same port only.
TEST_F(MachineOpsModelTest, AReconnectBetweenCommandsKeepsTheLastReportForASecond) {
    m_link.m_status = Live(KS_STATE_JOG);
    m_ops.PollStatus();
    m_link.m_nStatusResult = 0;
    m_link.m_status = KS_MachineStatus{};
    for (int i = 0; i < 5; ++i) {
        m_ops.PollStatus();
        EXPECT_EQ(m_ops.m_status.strState, MText(MachineText::StateJog)) << i;
    }
    m_ops.PollStatus();
    EXPECT_EQ(m_ops.m_status.strState, MText(MachineText::NotConnected));
    // Another port: its own status at once.
    m_link.m_nStatusResult = 1;
    m_link.m_status = Live(KS_STATE_IDLE);
    m_ops.PollStatus();
    m_link.m_nStatusResult = 0;
    m_dlg.m_nPortPos = 3;
    m_ops.PollStatus();
    EXPECT_EQ(m_ops.m_status.strState, MText(MachineText::NotConnected));
}

TEST_F(MachineOpsModelTest, NoControllerIsSaidInWords) {
    KS_MachineStatus s{};
    std::strcpy(s.szMessage, "No controller answers on COM2 (waited 3.0 s).");
    m_link.m_status = s;
    m_link.m_nStatusResult = -1;
    m_ops.PollStatus();
    EXPECT_FALSE(m_ops.m_status.bConnected);
    EXPECT_EQ(m_ops.m_status.strState, MText(MachineText::NoAnswer) + " \u2014 No controller answers on COM2 (waited 3.0 s).");
    m_link.m_nStatusResult = 0;
    std::strcpy(m_link.m_status.szMessage, "");
    m_ops.PollStatus();
    EXPECT_EQ(m_ops.m_status.strState, MText(MachineText::NotConnected));
    EXPECT_EQ(m_ops.m_status.strWork, "");
}

TEST_F(MachineOpsModelTest, HeldJogStartsKeepsAliveAndStopsOnRelease) {
    m_ops.OnJogPress(1, -1);
    EXPECT_TRUE(m_ops.Jogging());
    m_ops.OnJogPress(2, 1);  // a second key while one is held does nothing
    m_ops.OnJogKeepAlive();
    m_ops.OnJogRelease();
    m_ops.OnJogRelease();    // a release without a held jog does nothing
    EXPECT_FALSE(m_ops.Jogging());
    const std::vector<std::string> expect = {"jog 1 -1 100.0 2", "jog 1 -1 100.0 2", "jogstop"};
    EXPECT_EQ(m_link.m_calls, expect);
}

TEST_F(MachineOpsModelTest, StepModeMovesOneStepPerPress) {
    m_ops.m_bStepMode = true;
    m_ops.m_strStep = "0.5";
    m_ops.OnJogPress(2, -1);
    m_ops.OnJogRelease();
    m_ops.OnJogPress(3, 1);
    const std::vector<std::string> expect = {"move 2 -0.5 0 0 100.0 2", "move 3 0.5 0 0 100.0 2"};
    EXPECT_EQ(m_link.m_calls, expect);
}

TEST_F(MachineOpsModelTest, BadJogValuesAreRefusedWithANote) {
    struct Case {
        bool step;
        const char *stepText, *speed;
        MachineText note;
    };
    const Case cases[] = {
        {true, "0", "6", MachineText::NoteStepBad},
        {true, "-2", "6", MachineText::NoteStepBad},
        {true, "far", "6", MachineText::NoteStepBad},
        {true, "51", "6", MachineText::NoteBeyondTravel},  // Z travels 50 mm
        {false, "1", "quick", MachineText::NoteSpeedBad},
        {false, "1", "-6", MachineText::NoteSpeedBad},
    };
    m_link.m_status = Live(KS_STATE_IDLE);
    m_ops.PollStatus();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stepText + std::string(" ") + c.speed);
        m_link.m_calls.clear();
        m_ops.m_bStepMode = c.step;
        m_ops.m_strStep = c.stepText;
        m_dlg.m_strSpeed = c.speed;
        m_ops.OnJogPress(3, 1);
        EXPECT_TRUE(m_link.m_calls.empty());
        EXPECT_FALSE(m_ops.Jogging());
        std::string note = MText(c.note);
        if (c.note == MachineText::NoteBeyondTravel) note.replace(note.find("%1"), 2, "50");
        EXPECT_EQ(m_dlg.m_strNote, note);
    }
}

TEST_F(MachineOpsModelTest, FrameTracesTheBoxAtTheChosenPowerAndSpeed) {
    const FrameBox box{-20, -15, 20, 15};
    m_ops.m_strFrameSpeed = "1.2";  // 20 mm/s
    m_ops.OnFrame(true, box);
    m_ops.m_bFrameLight = 1;
    m_ops.m_strFramePower = "2.5";
    m_ops.OnFrame(true, box);
    m_ops.m_strFramePower = "300";
    m_ops.OnFrame(true, box);
    EXPECT_EQ(m_dlg.m_strNote, MText(MachineText::NotePowerLimited));
    const std::vector<std::string> expect = {"frame -20.0 -15.0 20.0 15.0 0 20.0 2", "frame -20.0 -15.0 20.0 15.0 250 20.0 2",
                                             "frame -20.0 -15.0 20.0 15.0 10000 20.0 2"};
    EXPECT_EQ(m_link.m_calls, expect);
}

// A job placed in the work area runs about its anchor's point there (top right of a
// 400 x 400 area from the front-left corner): the frame traces it there.
TEST_F(MachineOpsModelTest, FrameFollowsTheJobIntoTheWorkArea) {
    m_link.m_dAnchorX = 400;
    m_link.m_dAnchorY = 400;
    m_dlg.m_nAnchor = 3;
    m_ops.m_strFrameSpeed = "1.2";
    m_ops.OnFrame(true, FrameBox{-100, -50, 0, 0});
    EXPECT_EQ(m_link.m_nAnchorAsked, 3);
    m_ops.OnSetUserOrigin();
    const std::vector<std::string> expect = {"frame 300.0 350.0 400.0 400.0 0 20.0 2", "userorigin 2"};
    EXPECT_EQ(m_link.m_calls, expect);
}

TEST_F(MachineOpsModelTest, FrameRefusesNothingAndMoreThanTheTravel) {
    m_link.m_status = Live(KS_STATE_IDLE);
    m_ops.PollStatus();
    m_ops.OnFrame(false, FrameBox{});
    EXPECT_EQ(m_dlg.m_strNote, MText(MachineText::NoteNothingToFrame));
    m_ops.OnFrame(true, FrameBox{0, 0, 401, 10});
    EXPECT_EQ(m_dlg.m_strNote, MText(MachineText::NoteFrameTooLarge));
    m_ops.m_strFrameSpeed = "-1";
    m_ops.OnFrame(true, FrameBox{0, 0, 10, 10});
    EXPECT_EQ(m_dlg.m_strNote, MText(MachineText::NoteSpeedBad));
    EXPECT_TRUE(m_link.m_calls.empty());
}

TEST_F(MachineOpsModelTest, UnlockAndHomeUnlessHomingIsOff) {
    m_ops.OnUnlock();
    m_ops.OnHome();
    m_link.m_status = Live(KS_STATE_ALARM);
    m_link.m_status.bHomingEnabled = 0;
    m_ops.PollStatus();
    EXPECT_FALSE(m_ops.m_status.bHomingEnabled);
    m_ops.OnHome();
    EXPECT_EQ(m_dlg.m_strNote, MText(MachineText::NoteHomingOff));
    const std::vector<std::string> expect = {"unlock 2", "home 2"};
    EXPECT_EQ(m_link.m_calls, expect);
}

// Every way a held jog ends, and what never starts one. Each step is an event of the
// window; after the steps the calls to the link are compared.
TEST_F(MachineOpsModelTest, AHeldJogEndsOnEveryWayOutAndNothingButAFreshPressStartsOne) {
    using Step = std::function<void(CMachineOpsModel&)>;
    auto keyDown = [](int axis, int dir, bool repeat = false, bool text = false) {
        return Step([=](CMachineOpsModel& m) { m.OnJogKey(axis, dir, true, repeat, text); });
    };
    auto keyUp = [](int axis, int dir, bool repeat = false, bool text = false) {
        return Step([=](CMachineOpsModel& m) { m.OnJogKey(axis, dir, false, repeat, text); });
    };
    auto button = [](int axis, int dir, bool down, bool fresh = true) {
        return Step([=](CMachineOpsModel& m) { m.OnJogButton(axis, dir, down, fresh); });
    };
    const Step focus = [](CMachineOpsModel& m) { m.OnFocusChanged(); };
    const Step deactivated = [](CMachineOpsModel& m) { m.OnDeactivated(); };
    const Step left = [](CMachineOpsModel& m) { m.OnPointerLeft(); };
    const Step aliveHeld = [](CMachineOpsModel& m) { m.OnJogKeepAlive(true); };
    const Step aliveNothing = [](CMachineOpsModel& m) { m.OnJogKeepAlive(false); };
    const Step exit = [](CMachineOpsModel& m) { m.OnExit(); };
    const std::string jog = "jog 1 1 100.0 2", stop = "jogstop";
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {"release with the focus in a text field", {keyDown(1, 1), keyUp(1, 1, false, true)}, {jog, stop}},
        {"focus change while held", {keyDown(1, 1), focus, keyUp(1, 1)}, {jog, stop}},
        {"deactivated while held", {keyDown(1, 1), deactivated, keyUp(1, 1)}, {jog, stop}},
        {"keep-alive finds nothing held", {keyDown(1, 1), aliveHeld, aliveNothing}, {jog, jog, stop}},
        {"way out while held", {keyDown(1, 1), exit}, {jog, stop}},
        {"pointer leaves the held button", {button(1, 1, true), left, button(1, 1, false)}, {jog, stop}},
        {"button released", {button(1, 1, true), button(1, 1, false)}, {jog, stop}},
        {"pointer comes back onto the held button", {button(1, 1, true), button(1, 1, false), button(1, 1, true, false)},
         {jog, stop}},
        {"auto-repeat storm", {keyDown(1, 1), keyUp(1, 1, true), keyDown(1, 1, true), keyUp(1, 1, true), keyDown(1, 1, true),
                               keyUp(1, 1)},
         {jog, stop}},
        {"auto-repeat after a stop starts nothing", {keyDown(1, 1), focus, keyDown(1, 1, true), keyDown(1, 1, true)},
         {jog, stop}},
        {"a press in a text field starts nothing", {keyDown(1, 1, false, true), keyUp(1, 1, false, true)}, {}},
        {"two keys, the first released first", {keyDown(1, 1), keyDown(2, 1), keyUp(1, 1), keyUp(2, 1)}, {jog, stop}},
        {"two keys, the second released first", {keyDown(1, 1), keyDown(2, 1), keyUp(2, 1), keyUp(1, 1)}, {jog, stop}},
        {"a key beside a held button", {button(1, 1, true), keyDown(2, 1), keyUp(2, 1), button(1, 1, false)}, {jog, stop}},
        {"the pointer leaving a button ends no key jog", {keyDown(1, 1), left, keyUp(1, 1)}, {jog, stop}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_link.m_calls.clear();
        CMachineOpsModel ops{m_link, m_dlg};
        for (const Step& s : c.steps) s(ops);
        EXPECT_FALSE(ops.Jogging());
        EXPECT_EQ(m_link.m_calls, c.calls);
    }
}

// A jog key is the field's own while the focus is in a text field, and the jog's elsewhere.
TEST_F(MachineOpsModelTest, JogKeysInATextFieldStayTheFields) {
    EXPECT_FALSE(m_ops.OnJogKey(1, 1, true, false, true));
    EXPECT_TRUE(m_ops.OnJogKey(1, 1, true, false, false));
    EXPECT_TRUE(m_ops.OnJogKey(1, 1, false, false, true));  // the release of the jog's key is the jog's
    EXPECT_FALSE(m_ops.OnJogKey(1, 1, false, false, true));
    m_ops.OnExit();
}

// Speeds of 0 (the profile's default), negative, 10⁹ and text.
TEST_F(MachineOpsModelTest, BadJogSpeedsStartNothingOrGoToTheLink) {
    struct Case {
        const char* speed;
        bool starts;
    };
    const Case cases[] = {{"0", true}, {"-1", false}, {"1e9", true}, {"fast", false}, {"", false}, {"1,5", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        m_link.m_calls.clear();
        m_dlg.m_strSpeed = c.speed;
        m_ops.OnJogKey(1, 1, true, false, false);
        EXPECT_EQ(m_ops.Jogging(), c.starts);
        m_ops.OnJogKey(1, 1, false, false, false);
        EXPECT_FALSE(m_ops.Jogging());
        if (!c.starts) {
            EXPECT_EQ(m_dlg.m_strNote, MText(MachineText::NoteSpeedBad));
        }
    }
}

// Framing with the laser on, and a move with the light on, need laser mode.
TEST_F(MachineOpsModelTest, LaserOnFramingAndMovesNeedLaserMode) {
    KS_MachineStatus s = Live(KS_STATE_IDLE);
    s.bLaserMode = 0;
    m_link.m_status = s;
    m_ops.PollStatus();
    m_ops.m_bFrameLight = 1;
    m_ops.OnFrame(true, FrameBox{0, 0, 10, 10});
    EXPECT_EQ(m_dlg.m_strNote, MotionText(MotionEntry::kFrameNeedsLaserMode));
    m_dlg.m_bLightOn = 1;
    m_dlg.m_strDistance = "5";
    m_dlg.OnMove();
    EXPECT_EQ(m_dlg.m_strNote, MotionText(MotionEntry::kMoveNeedsLaserMode));
    EXPECT_TRUE(m_link.m_calls.empty());
    s.bLaserMode = 1;
    m_link.m_status = s;
    m_ops.PollStatus();
    m_ops.OnFrame(true, FrameBox{0, 0, 10, 10});
    m_dlg.OnMove();
    ASSERT_EQ(m_link.m_calls.size(), 2u);
    EXPECT_EQ(m_link.m_calls[0].rfind("frame ", 0), 0u);
    EXPECT_EQ(m_link.m_calls[1].rfind("move ", 0), 0u);
}

// Close and Escape stop what the dialog started and has not ended; nothing else.
TEST_F(MachineOpsModelTest, ClosingStopsWhatTheDialogStarted) {
    m_ops.OnFrame(true, FrameBox{0, 0, 10, 10});
    m_dlg.OnClose();
    const std::vector<std::string> running = {"frame 0.0 0.0 10.0 10.0 0 50.0 2", "stop", "unload"};
    EXPECT_EQ(m_link.m_calls, running);
    m_dlg.OnInitDialog();
    m_link.m_calls.clear();
    m_ops.OnFrame(true, FrameBox{0, 0, 10, 10});
    m_dlg.OnMachineMessage(KS_CODE_FINISHED);
    m_dlg.OnClose();
    const std::vector<std::string> ended = {"frame 0.0 0.0 10.0 10.0 0 50.0 2", "unload"};
    EXPECT_EQ(m_link.m_calls, ended);
}
