// Status reports, offsets, states, settings and the axes a program moves.
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "layout/dravikon.h"
#include "link/grbl_protocol.h"

using namespace dravikon;

TEST(GrblProtocol, ParsesStatusAndOffsets) {
    Status st;
    ASSERT_TRUE(ParseStatus("<Run|WPos:1.000,2.000,3.000|FS:500,0|WCO:10.000,20.000,0.000>", st));
    EXPECT_EQ(st.strState, "Run");
    EXPECT_DOUBLE_EQ(st.mpos[0], 11.0);
    EXPECT_DOUBLE_EQ(st.mpos[1], 22.0);
    EXPECT_FALSE(ParseStatus("ok", st));
    std::string name;
    double v[6];
    int n = 0;
    ASSERT_TRUE(ParseOffsetLine("[PRB:1.000,2.000,3.000:1]", name, v, n));
    EXPECT_EQ(name, "PRB");
    EXPECT_EQ(n, 3);
    EXPECT_EQ(ParseActiveWcs("[GC:G0 G56 G17 G21 G90 G94 M5 M9 T0 F0 S0]"), 56);
}

TEST(GrblProtocol, ReadsStatesSettingsAndTheAxesAProgramMoves) {
    Status st;
    ASSERT_TRUE(ParseStatus("<Hold:1|MPos:1.000,2.000,3.000,4.000|Bf:15,128|FS:1200,350>", st));
    EXPECT_EQ(st.strState, "Hold");
    EXPECT_EQ(st.nSubState, 1);
    EXPECT_EQ(st.nAxes, 4);
    EXPECT_EQ(st.nPlannerFree, 15);
    EXPECT_DOUBLE_EQ(st.dFeed, 1200);
    EXPECT_DOUBLE_EQ(st.dPower, 350);
    EXPECT_EQ(StateCode("Door"), KS_STATE_DOOR);
    EXPECT_EQ(StateCode("Parked"), KS_STATE_UNKNOWN);
    ControllerInfo info;
    EXPECT_TRUE(ParseSetting("$120=10.000\r", info));
    EXPECT_FALSE(ParseSetting("$N0=G21", info));
    EXPECT_FALSE(ParseSetting("$200=1", info));
    EXPECT_DOUBLE_EQ(info.Get(120, 0), 10.0);
    EXPECT_EQ(AnswerInWords("ALARM:3"), "ALARM:3 \u2014 reset while moving; the machine position may be lost, home again");
    EXPECT_EQ(AnswerInWords("ok"), "ok");
    const std::pair<const char*, const char*> programs[] = {
        {"G91 G0 A30\nG90\n", "A"},
        {"$J=G91 G21 X-3 F600\n", "X"},
        {"(B5 in a comment) G1 Y2 ; C3 after a semicolon\n", "Y"},
        {"$32=1\nM5\nG4 P0.25\n", ""},
        {"g1x1z-0.5\nG0 C+1\n", "XZC"},
    };
    for (const auto& [text, axes] : programs) EXPECT_EQ(AxesUsed(text), axes) << text;
}
