// Character counting, memory-writing lines, answers, the profile and path order.
#include <cmath>
#include <random>
#include <set>

#include <gtest/gtest.h>

#include "layout/dravikon.h"
#include "link/grbl_protocol.h"
#include "link/grbl_streamer.h"
#include "link/machine_profile.h"
#include "link/path_order.h"
#include "support/builders.h"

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

TEST(MachineProfile, DefaultsRoundTripAndBadValuesKeepDefaults) {
    const MachineProfile d = DefaultProfile();
    const MachineProfile r = ParseProfile(FormatProfile(d));
    for (int i = 0; i < 8; ++i) EXPECT_EQ(r.arrDevices[i], d.arrDevices[i]);
    EXPECT_EQ(r.nBaud, 115200);
    EXPECT_EQ(d.arrDevices[0], "sim");
    const MachineProfile bad = ParseProfile("Baud=fast\nMaxPower=-5\nAxisFeed=77\nCOM3=/dev/ttyUSB9\nDepthDrivesZ=1\n");
    EXPECT_EQ(bad.nBaud, 115200);
    EXPECT_EQ(bad.nMaxPower, 1000);
    EXPECT_EQ(bad.arrAxis[6], 'A');
    EXPECT_EQ(bad.arrDevices[2], "/dev/ttyUSB9");
    EXPECT_TRUE(bad.bDepthDrivesZ);
}

namespace {

// Plain greedy nearest neighbour over the same entry points, by brute force.
double GreedyTravel(const PenNode* pen, double x, double y) {
    std::vector<const PathNode*> left;
    for (const PathVisit& v : PathsAsDrawn(pen)) left.push_back(v.pPath);
    double total = 0;
    while (!left.empty()) {
        double best = INFINITY, bx = 0, by = 0;
        size_t bi = 0;
        for (size_t i = 0; i < left.size(); ++i) {
            const SegNode* f = left[i]->pFirstSeg;
            auto consider = [&](double ix, double iy, double ox, double oy) {
                const double d = std::hypot(ix - x, iy - y);
                if (d < best) { best = d; bi = i; bx = ox; by = oy; }
            };
            if (IsClosedPath(left[i])) {
                const SegNode* s = f;
                do { consider(s->x1, s->y1, s->x1, s->y1); s = s->pNext; } while (s != f);
            } else {
                consider(f->x1, f->y1, f->pPrev->x2, f->pPrev->y2);
                consider(f->pPrev->x2, f->pPrev->y2, f->x1, f->y1);
            }
        }
        total += best;
        x = bx;
        y = by;
        left.erase(left.begin() + static_cast<long>(bi));
    }
    return total;
}

}  // namespace

TEST(PathOrder, NeverLongerThanGreedyNearestNeighbour) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> u(0, 200);
    for (int round = 0; round < 5; ++round) {
        PenListHandle pens;
        PenNode* pen = AppendPen(pens.Address(), 1);
        for (int i = 0; i < 150; ++i) {
            const double x = u(rng), y = u(rng);
            if (i % 3 == 0) MakePath(pen, {{x, y}, {x + 4, y}, {x + 4, y + 3}, {x, y}}, true);
            else MakePath(pen, {{x, y}, {x + u(rng) / 20, y + u(rng) / 20}});
        }
        const auto order = OrderShortest(pen, 0, 0);
        ASSERT_EQ(order.size(), 150u);
        EXPECT_LE(TravelLength(order, 0, 0), GreedyTravel(pen, 0, 0) + 1e-9);
        EXPECT_LT(TravelLength(order, 0, 0), TravelLength(PathsAsDrawn(pen), 0, 0));
    }
}

// Seeded layouts of several shapes: the search never lengthens greedy's travel and
// visits every path exactly once; on spread-out layouts it shortens it clearly.
TEST(PathOrder, SearchNeverLongerThanGreedyAndVisitsEveryPathOnce) {
    enum Layout { kRandom, kClustered, kGrid, kMixedClosed };
    for (const Layout layout : {kRandom, kClustered, kGrid, kMixedClosed}) {
        for (unsigned seed = 1; seed <= 3; ++seed) {
            SCOPED_TRACE(testing::Message() << "layout " << layout << " seed " << seed);
            std::mt19937 rng(seed);
            std::uniform_real_distribution<double> u(0, 300), small(-4, 4);
            PenListHandle pens;
            PenNode* pen = AppendPen(pens.Address(), 1);
            const int n = 400;
            for (int i = 0; i < n; ++i) {
                double x = u(rng), y = u(rng);
                if (layout == kClustered) {
                    x = 60.0 * (i % 5) + small(rng);
                    y = 40.0 * ((i / 5) % 3) + small(rng);
                } else if (layout == kGrid) {
                    x = 7.0 * (i % 20);
                    y = 7.0 * (i / 20);
                }
                if (layout == kMixedClosed && i % 2 == 0)
                    MakePath(pen, {{x, y}, {x + 3, y}, {x + 3, y + 2}, {x, y + 2}, {x, y}}, true);
                else
                    MakePath(pen, {{x, y}, {x + 2.5, y + small(rng) / 2}, {x + 5, y + 1}});
            }
            const auto greedy = OrderGreedy(pen, 0, 0);
            const auto order = OrderShortest(pen, 0, 0);
            if (layout != kGrid) {  // no ties of equal distances to break differently
                EXPECT_NEAR(TravelLength(greedy, 0, 0), GreedyTravel(pen, 0, 0), 1e-6);
            }
            ASSERT_EQ(order.size(), static_cast<size_t>(n));
            std::set<const PathNode*> seen;
            for (const PathVisit& v : order) {
                EXPECT_TRUE(seen.insert(v.pPath).second);
                if (IsClosedPath(v.pPath)) {
                    EXPECT_FALSE(v.bReversed);
                } else {
                    EXPECT_EQ(v.pStart, v.pPath->pFirstSeg);
                }
            }
            EXPECT_EQ(seen.size(), static_cast<size_t>(n));
            EXPECT_LE(TravelLength(order, 0, 0), TravelLength(greedy, 0, 0));
            if (layout == kRandom || layout == kMixedClosed) {
                EXPECT_LT(TravelLength(order, 0, 0), 0.95 * TravelLength(greedy, 0, 0));
            }
        }
    }
}

// A dot is never drawn backwards, even inside a stretch the search turns round.
TEST(PathOrder, DotsKeepTheirDirection) {
    PenListHandle pens;
    PenNode* pen = AppendPen(pens.Address(), 1);
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> u(0, 100);
    for (int i = 0; i < 200; ++i) {
        const double x = u(rng), y = u(rng);
        PathNode* p = MakePath(pen, {{x, y}, {x + 1, y + 1}});
        if (i % 4 == 0) p->bHitPoint = 1;
    }
    const auto order = OrderShortest(pen, 0, 0);
    ASSERT_EQ(order.size(), 200u);
    for (const PathVisit& v : order)
        if (v.pPath->bHitPoint == 1) {
            EXPECT_FALSE(v.bReversed);
        }
    EXPECT_LE(TravelLength(order, 0, 0), TravelLength(OrderGreedy(pen, 0, 0), 0, 0));
}

TEST(PathOrder, ReversesOpenPathsAndEntersClosedOnesAtTheNearestVertex) {
    PenListHandle pens;
    PenNode* pen = AppendPen(pens.Address(), 1);
    MakePath(pen, {{10, 0}, {5, 0}});                                   // entered at (5, 0)? no: from (10, 0) side
    MakePath(pen, {{20, 20}, {30, 20}, {30, 30}, {20, 30}, {20, 20}}, true);
    const auto order = OrderShortest(pen, 11, 0);
    ASSERT_EQ(order.size(), 2u);
    EXPECT_FALSE(order[0].bReversed);  // (10, 0) is nearest to the start
    double ix, iy, ox, oy;
    VisitEnds(order[1], ix, iy, ox, oy);
    EXPECT_DOUBLE_EQ(ix, 20);          // nearest vertex to (5, 0)
    EXPECT_DOUBLE_EQ(iy, 20);
    const auto back = OrderShortest(pen, 4, 0);
    EXPECT_TRUE(back[0].bReversed);
}
