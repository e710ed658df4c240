// Character counting against the controller's buffer, memory-writing lines and answers.
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "link/grbl_protocol.h"
#include "link/grbl_streamer.h"

using namespace dravikon;

TEST(GrblStreamer, CountsCharactersAgainstTheBuffer) {
    GrblStreamer s(20, 2);  // 18 usable bytes
    EXPECT_TRUE(s.CanSend("G1 X10"));    // 7
    s.Sent("G1 X10");
    EXPECT_TRUE(s.CanSend("G1 X200"));   // 7 + 8 = 15
    s.Sent("G1 X200");
    EXPECT_FALSE(s.CanSend("G1 X3"));    // 15 + 6 > 18
    EXPECT_EQ(s.OnLine("ok\r"), GrblStreamer::Answer::Ok);
    EXPECT_EQ(s.InFlightBytes(), 8u);
    EXPECT_TRUE(s.CanSend("G1 X3"));
    EXPECT_FALSE(s.Fits(std::string(18, 'G')));
    EXPECT_TRUE(s.Fits(std::string(17, 'G')));
}

TEST(GrblStreamer, MemoryWritesGoAlone) {
    GrblStreamer s;
    s.Sent("G1 X1");
    EXPECT_FALSE(s.CanSend("G10 L20 P0 X0 Y0"));  // waits for the line before it
    s.OnLine("ok");
    EXPECT_TRUE(s.CanSend("G10 L20 P0 X0 Y0"));
    s.Sent("G10 L20 P0 X0 Y0");
    EXPECT_FALSE(s.CanSend("G1 X2"));             // nothing follows before its answer
    s.OnLine("ok");
    EXPECT_TRUE(s.CanSend("G1 X2"));
}

TEST(GrblStreamer, ClassifiesLines) {
    const std::pair<const char*, bool> writes[] = {
        {"G10 L20 P0 X0 Y0", true}, {"g10l2p1x5", true}, {"G28.1", true}, {"G30.1", true}, {"$32=1", true},
        {"$J=G91 X1 F100", false},  {"$#", false},       {"G28", false},  {"G1 X10", false}, {"G100 X1", false}};
    for (const auto& [line, expect] : writes) EXPECT_EQ(GrblStreamer::IsMemoryWrite(line), expect) << line;
    GrblStreamer s;
    EXPECT_EQ(s.OnLine("ok"), GrblStreamer::Answer::Unsolicited);  // nothing was sent
    s.Sent("G1 X1");
    EXPECT_EQ(s.OnLine("error:22"), GrblStreamer::Answer::Error);
    EXPECT_EQ(s.OnLine("error:22"), GrblStreamer::Answer::Unsolicited);
    EXPECT_EQ(s.OnLine("ALARM:1"), GrblStreamer::Answer::Alarm);
    EXPECT_EQ(s.OnLine("<Idle|MPos:0,0,0>"), GrblStreamer::Answer::Status);
    EXPECT_EQ(s.OnLine("Grbl 1.1h ['$' for help]"), GrblStreamer::Answer::Reset);
    EXPECT_EQ(s.OnLine("[MSG:Pgm End]"), GrblStreamer::Answer::Other);
    EXPECT_EQ(DescribeAnswer("error:22"), "error:22 (feed rate not set)");
    EXPECT_EQ(DescribeAnswer("error:99"), "error:99");
}
