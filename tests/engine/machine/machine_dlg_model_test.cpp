// The machine dialog's rules without a window: settings words, conversions of the
// move, the point commands, the three position polls and the displays.
#include <gtest/gtest.h>

#include <cstdio>

#include "engine/machine/machine_dlg_model.h"
#include "engine/machine/machine_texts.h"
#include "engine/settings/data_dir.h"
#include "engine/settings/interface_msg.h"
#include "engine/machine/recording_link.h"
#include "support/temp_dir.h"

namespace {

class FakeProfile : public IComProfile {
public:
    int ReadComValue() const override { return m_nValue; }
    void WriteComValue(int nValue) override { m_nValue = nValue; }
    int m_nValue = 1;
};

class MachineDlgModelTest : public ::testing::Test {
protected:
    void SetUp() override { ProgramMachinePositions() = MachinePositions(); }
    CMachineDlgModel Open() {
        CMachineDlgModel m(m_link, m_profile, g_strInterfaceMsgPath);
        m.OnInitDialog();
        return m;
    }
    static InterfaceMsgRecord Record() {
        InterfaceMsgRecord rec;
        ReadInterfaceMsg(g_strInterfaceMsgPath, rec);
        return rec;
    }

    TempDataDir m_data;
    RecordingLink m_link;
    FakeProfile m_profile;
};

}  // namespace

TEST_F(MachineDlgModelTest, OpeningReadsTheSettingsWordsAndMarksTheTable) {
    UpdateInterfaceMsg(g_strInterfaceMsgPath, [](InterfaceMsgRecord& r) {
        r.Set(InterfaceWord::Port, 12);
        r.Set(InterfaceWord::Anchor, 7);
        r.Set(InterfaceWord::JogLight, 1);
        r.Set(InterfaceWord::JogPower, 50);
        r.SetFloat(InterfaceWord::JogSpeed, 2.5f);
    });
    CMachineDlgModel m = Open();
    EXPECT_TRUE(m.m_bLoaded);
    EXPECT_EQ(m.m_nAnchor, 7);
    EXPECT_EQ(m.m_bLightOn, 1);
    EXPECT_EQ(m.m_strIntensity, "50.00");
    EXPECT_EQ(m.m_strSpeed, "2.500");
    EXPECT_EQ(m.m_nPortPos, 7);  // 12 - 1 limited to 0..7
    EXPECT_EQ(m.m_strDistance, "0");
    EXPECT_EQ(ProgramMachinePositions().aTable[0].nKind, 255);
}

TEST_F(MachineDlgModelTest, CentreThenCloseStoresAnchorFiveAndReopeningMarksIt) {
    {
        CMachineDlgModel m = Open();
        m.OnAnchor(5);
        m.OnClose();
    }
    EXPECT_EQ(Record().Get(InterfaceWord::Anchor), 5u);
    EXPECT_EQ(m_link.m_calls.back(), "unload");
    CMachineDlgModel again = Open();
    EXPECT_EQ(again.m_nAnchor, 5);
    int x = 0, y = 0;
    CMachineDlgModel::MarkerSquare(again.m_nAnchor, 0, 0, 96, 72, x, y);
    EXPECT_EQ(x, 44);
    EXPECT_EQ(y, 32);
}

TEST_F(MachineDlgModelTest, MarkerSquareTakesEachAnchorsCorner) {
    const int expect[9][2] = {{10, 20}, {56, 20}, {102, 20}, {10, 46}, {56, 46}, {102, 46}, {10, 72}, {56, 72}, {102, 72}};
    for (int k = 1; k <= 9; ++k) {
        int x = 0, y = 0;
        CMachineDlgModel::MarkerSquare(k, 10, 20, 110, 80, x, y);
        EXPECT_EQ(x, expect[k - 1][0]) << k;
        EXPECT_EQ(y, expect[k - 1][1]) << k;
    }
}

TEST_F(MachineDlgModelTest, MoveConvertsAsTheControllerExpects) {
    struct Case {
        const char *distance, *intensity, *speed;
        int axisPos, light;
        const char* call;
    };
    const Case cases[] = {
        {"3.9", "12.5", "12.9", 0, 1, "move 1 3.0 1 1250 200.0 3"},
        {"-5.7", "0", "0", 6, 0, "move 7 -5.0 0 0 0.0 3"},
        {"10", "50.00", "3", 1, 0, "move 2 10.0 0 5000 50.0 3"},
    };
    for (const Case& c : cases) {
        m_link.m_calls.clear();
        CMachineDlgModel m = Open();
        m.m_strDistance = c.distance;
        m.m_strIntensity = c.intensity;
        m.m_strSpeed = c.speed;
        m.m_nAxisPos = c.axisPos;
        m.m_bLightOn = c.light;
        m.m_nPortPos = 2;
        m.OnMove();
        ASSERT_EQ(m_link.m_calls.size(), 1u) << c.distance;
        EXPECT_EQ(m_link.m_calls[0], c.call);
        EXPECT_EQ(m.m_strNote, "");
    }
}

TEST_F(MachineDlgModelTest, BadMoveValuesAreRefusedOrLimitedWithANote) {
    struct Case {
        const char *distance, *intensity, *speed;
        double travelX;
        MachineText note;
        const char* call;  // "" nothing sent
    };
    const Case cases[] = {
        {"abc", "0", "1", 0, MachineText::NoteDistanceNotNumber, ""},
        {"", "0", "1", 0, MachineText::NoteDistanceNotNumber, ""},
        {"1e999", "0", "1", 0, MachineText::NoteDistanceNotNumber, ""},
        {"5", "0", "fast", 0, MachineText::NoteSpeedBad, ""},
        {"5", "0", "-1", 0, MachineText::NoteSpeedBad, ""},
        {"500", "0", "1", 400, MachineText::NoteBeyondTravel, ""},
        {"-401", "0", "1", 400, MachineText::NoteBeyondTravel, ""},
        {"5", "250", "1", 0, MachineText::NotePowerLimited, "move 1 5.0 0 10000 16.0 1"},
        {"5", "-3", "1", 0, MachineText::NotePowerLimited, "move 1 5.0 0 0 16.0 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance + std::string(" ") + c.speed);
        m_link.m_calls.clear();
        CMachineDlgModel m = Open();
        m.m_dTravel[0] = c.travelX;
        m.m_strDistance = c.distance;
        m.m_strIntensity = c.intensity;
        m.m_strSpeed = c.speed;
        m.OnMove();
        if (*c.call) {
            ASSERT_EQ(m_link.m_calls.size(), 1u);
            EXPECT_EQ(m_link.m_calls[0], c.call);
        } else {
            EXPECT_TRUE(m_link.m_calls.empty());
        }
        std::string note = MText(c.note);
        if (c.note == MachineText::NoteBeyondTravel) note.replace(note.find("%1"), 2, "400");
        EXPECT_EQ(m.m_strNote, note);
    }
}

TEST_F(MachineDlgModelTest, PointCommandsSendTheirCodesOnTheProfilesPort) {
    CMachineDlgModel m = Open();
    m_profile.m_nValue = 4;
    m.m_nPortPos = 0;  // the list is not what these commands use
    m.m_nNewHomePos = 2;
    m.OnPointCommand(kButtonNewHome);
    m.OnPointCommand(kButtonSetAnchor);
    m.m_nNumberAnchorPos = 1;
    m.OnPointCommand(kButtonNumberAnchor);
    m.m_nSelectAnchorPos = 3;
    m.OnPointCommand(kButtonSelectAnchor);
    m.m_nNumberHomePos = 1;
    m.OnPointCommand(kButtonNumberHome);
    m.m_nSelectHomePos = 0;
    m.OnPointCommand(kButtonSelectHome);
    m.m_nNewHomePos = 8;
    m.OnPointCommand(kButtonNewHome);
    const std::vector<std::string> expect = {"setpos 5 1 4", "setpos 0 1 4", "setpos 1 2 4", "setpos 2 4 4",
                                             "setpos 12 2 4", "setpos 13 1 4", "setpos 11 1 4"};
    EXPECT_EQ(m_link.m_calls, expect);
}

TEST_F(MachineDlgModelTest, PortListWritesTheProfileEntry) {
    CMachineDlgModel m = Open();
    m.OnPortChanged(5);
    EXPECT_EQ(m_profile.m_nValue, 6);
    m.OnClose();
    EXPECT_EQ(Record().Get(InterfaceWord::Port), 6u);
}

TEST_F(MachineDlgModelTest, ReadingPointsPollsThreeTimesAtMost) {
    CMachineDlgModel m = Open();
    m_profile.m_nValue = 2;
    EXPECT_EQ(m.OnReadPoints().nMs, 500);
    PollTimer t = m.OnTimer(kPollTimerId);
    EXPECT_TRUE(t.bStart);
    EXPECT_EQ(t.nMs, 200);
    t = m.OnTimer(kPollTimerId);
    EXPECT_EQ(t.nMs, 200);
    t = m.OnTimer(kPollTimerId);
    EXPECT_EQ(t.nMs, 200);
    t = m.OnTimer(kPollTimerId);  // the fourth tick ends polling without a call
    EXPECT_FALSE(t.bStart);
    EXPECT_EQ(ProgramMachinePositions().nPollCount, 0);
    const std::vector<std::string> expect = {"look 2", "get", "get", "get"};
    EXPECT_EQ(m_link.m_calls, expect);
    EXPECT_FALSE(m.m_bPointListsEnabled);
    EXPECT_EQ(m.m_strHomeCoord, "");  // the displays stay as they were
    EXPECT_FALSE(m.OnTimer(7).bStart);
}

TEST_F(MachineDlgModelTest, AnswerWithoutMatchingRecordsShowsZeroEverywhere) {
    CMachineDlgModel m = Open();
    for (KS_PosRecord& r : m_link.m_table) {
        r.nKind = 2;
        r.dAxis[0] = 9;
    }
    m_link.m_nFreshAfter = 2;
    m.OnReadPoints();
    EXPECT_TRUE(m.OnTimer(kPollTimerId).bStart);
    EXPECT_FALSE(m.OnTimer(kPollTimerId).bStart);
    EXPECT_TRUE(m.m_bPointListsEnabled);
    for (const std::string* s : {&m.m_strHomeCoord, &m.m_strAnchorCoord, &m.m_strAnchorNumCoord, &m.m_strHomeNumCoord})
        EXPECT_EQ(*s, "0.000000");
}

TEST_F(MachineDlgModelTest, PointsShowTheFirstMatchingRecordOnTheChosenAxis) {
    CMachineDlgModel m = Open();
    KS_PosRecord* t = ProgramMachinePositions().aTable;
    t[0] = {0, {}, 0, {1, 2, 3, 4, 5, 6}};         // current home point
    t[1] = {1, {}, 0, {10, 20, 30, 0, 0, 0}};      // current anchor
    t[2] = {1, {}, 0, {99, 99, 99, 0, 0, 0}};      // a later match is not used
    t[3] = {1, {}, 3, {0, -7.25, 0, 0, 0, 0}};     // anchor 3
    t[4] = {0, {}, 2, {0, 0, 0, 0, 0, 12.5}};      // home point 2
    m.m_nHomeAxisPos = 5;
    m.m_nAnchorAxisPos = 1;
    m.m_nShowAnchorNumPos = 2;
    m.m_nShowAnchorAxisPos = 1;
    m.m_nShowHomeNumPos = 1;
    m.m_nShowHomeAxisPos = 5;
    m.ShowPoints();
    EXPECT_EQ(m.m_strHomeCoord, "6.000000");
    EXPECT_EQ(m.m_strAnchorCoord, "20.000000");
    EXPECT_EQ(m.m_strAnchorNumCoord, "-7.250000");
    EXPECT_EQ(m.m_strHomeNumCoord, "12.500000");
}

TEST_F(MachineDlgModelTest, RunStatusFollowsMessage1126) {
    CMachineDlgModel m = Open();
    m.OnMachineMessage(KS_CODE_DONE);
    EXPECT_EQ(m.m_strRunStatus, IText(20, 20));
    m.OnMachineMessage(KS_CODE_IGNORED);
    EXPECT_EQ(m.m_strRunStatus, IText(20, 20));
    m.OnMachineMessage(KS_CODE_FINISHED);
    EXPECT_EQ(m.m_strRunStatus, IText(20, 21));
}

TEST_F(MachineDlgModelTest, CloseWritesWordsTwoToSixWithNegativesAsZero) {
    CMachineDlgModel m = Open();
    m.m_nPortPos = 3;
    m.OnAnchor(9);
    m.m_bLightOn = 1;
    m.m_strIntensity = "-12.7";
    m.m_strSpeed = "-4";
    m.OnClose();
    InterfaceMsgRecord rec = Record();
    EXPECT_EQ(rec.Get(InterfaceWord::Port), 4u);
    EXPECT_EQ(rec.Get(InterfaceWord::Anchor), 9u);
    EXPECT_EQ(rec.Get(InterfaceWord::JogLight), 1u);
    EXPECT_EQ(rec.Get(InterfaceWord::JogPower), 0u);
    EXPECT_EQ(rec.GetFloat(InterfaceWord::JogSpeed), 0.0f);
    m.m_strIntensity = "33.9";
    m.m_strSpeed = "7.25";
    m.OnClose();
    rec = Record();
    EXPECT_EQ(rec.Get(InterfaceWord::JogPower), 33u);
    EXPECT_EQ(rec.GetFloat(InterfaceWord::JogSpeed), 7.25f);
}

TEST_F(MachineDlgModelTest, CloseBoxStopsTheLinkBeforeUnloading) {
    CMachineDlgModel m = Open();
    m.OnCloseBox();
    const std::vector<std::string> expect = {"stop", "unload"};
    EXPECT_EQ(m_link.m_calls, expect);
}

TEST_F(MachineDlgModelTest, WithoutTheLibraryCommandsDoNothing) {
    m_link.m_bLoadable = false;
    CMachineDlgModel m = Open();
    EXPECT_FALSE(m.m_bLoaded);
    m.m_strDistance = "5";
    m.OnMove();
    m.OnPointCommand(kButtonSetAnchor);
    EXPECT_FALSE(m.OnReadPoints().bStart);
    EXPECT_TRUE(m_link.m_calls.empty());
}

TEST_F(MachineDlgModelTest, WithoutASettingsRecordTheMembersKeepTheirFirstValues) {
    ASSERT_EQ(std::remove(g_strInterfaceMsgPath.c_str()), 0);
    CMachineDlgModel m = Open();
    EXPECT_EQ(m.m_nAnchor, 3);
    EXPECT_EQ(m.m_bLightOn, 0);
    EXPECT_EQ(m.m_strIntensity, "0");
    EXPECT_EQ(m.m_strSpeed, "0");
    EXPECT_EQ(m.m_nPortPos, 0);
    EXPECT_EQ(ProgramMachinePositions().aTable[0].nKind, 255);
    m.OnClose();
    FILE* f = std::fopen(g_strInterfaceMsgPath.c_str(), "rb");
    EXPECT_EQ(f, nullptr) << "closing writes no record";
    if (f != nullptr) std::fclose(f);
}

TEST_F(MachineDlgModelTest, TheControlsShowTheMoveAndThePortAsOpened) {
    UpdateInterfaceMsg(g_strInterfaceMsgPath, [](InterfaceMsgRecord& r) {
        r.Set(InterfaceWord::Port, 3);
        r.Set(InterfaceWord::JogLight, 1);
        r.Set(InterfaceWord::JogPower, 50);
    });
    const CMachineDlgModel m = Open();
    const MachineControlStates st = m.ControlStates();
    EXPECT_TRUE(st.light.bChecked);
    EXPECT_EQ(st.intensity.strText, m.m_strIntensity);
    EXPECT_EQ(st.distance.strText, m.m_strDistance);
    EXPECT_EQ(st.speed.strText, m.m_strSpeed);
    ASSERT_EQ(st.port.arrEntries.size(), m.m_ports.Count());
    ASSERT_GE(st.port.arrEntries.size(), 8u);
    EXPECT_EQ(st.port.arrEntries[2], "COM3");
    EXPECT_EQ(st.port.arrTips.size(), st.port.arrEntries.size());
    EXPECT_EQ(st.port.nCurSel, 2);
    ASSERT_EQ(st.machine.arrEntries.size(), m.m_ports.MachineCount());
    EXPECT_EQ(st.machine.nCurSel, m.MachinePos());
}
