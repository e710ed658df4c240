// The program writer: golden programs for typical jobs, and the rules every
// program keeps.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "link/gcode_writer.h"
#include "link/grbl_protocol.h"
#include "link/job_file.h"
#include "link/time_estimate.h"
#include "link/link_jobs.h"
#include "layout/number_text.h"

using namespace dravikon;

namespace {

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

// Compares with tests/fixtures/gcode/<name>; CORVEXA_REGENERATE=1 rewrites the file.
void ExpectGolden(const std::string& name, const std::string& actual) {
    const std::string path = std::string(CORVEXA_FIXTURES) + "/gcode/" + name;
    if (const char* r = std::getenv("CORVEXA_REGENERATE"); r != nullptr && std::string(r) == "1") {
        std::ofstream(path, std::ios::binary) << actual;
        return;
    }
    const std::string expected = ReadFile(path);
    if (expected == actual) return;
    const auto e = Lines(expected), a = Lines(actual);
    std::ostringstream diff;
    size_t i = 0;
    while (i < e.size() && i < a.size() && e[i] == a[i]) ++i;
    diff << name << " differs from line " << (i + 1) << " (CORVEXA_REGENERATE=1 rewrites it):\n";
    for (size_t k = i; k < std::min(e.size(), i + 5); ++k) diff << "- " << e[k] << '\n';
    for (size_t k = i; k < std::min(a.size(), i + 5); ++k) diff << "+ " << a[k] << '\n';
    ADD_FAILURE() << diff.str();
}

std::string Write(const JobHeader& h, int anchor, bool shortest, const MachineProfile& profile) {
    Program p;
    std::string err;
    EXPECT_TRUE(WriteProgram(h, {anchor, shortest}, profile, p, err)) << err;
    return p.Flatten();
}

// Every program: no line that only sets S, no rapid move with the laser on, a feed
// rate before the first feed move, and a line of axis words alone only where the
// motion mode in force is a feed move (G4 and the start leave it unknown).
void ExpectProgramRules(const std::string& text) {
    bool laserOn = false, feedSet = false;
    int motion = -1;
    for (const std::string& l : Lines(text)) {
        ASSERT_FALSE(l.empty());
        ASSERT_FALSE(l[0] == 'S' || l.rfind("G1 S", 0) == 0) << l;
        if (l.rfind("M3", 0) == 0 || l.rfind("M4", 0) == 0) laserOn = true;
        if (l.rfind("M5", 0) == 0) laserOn = false;
        if (l.rfind("G4 ", 0) == 0) motion = -1;
        if (l.rfind("G0 ", 0) == 0 || l.find(" G0 ") != std::string::npos) {
            EXPECT_FALSE(laserOn) << l;
            motion = 0;
        }
        const bool modalFeed = std::strchr("XYZUVWABC", l[0]) != nullptr;
        if (modalFeed) {
            EXPECT_EQ(motion, 1) << l;
        }
        if (l.rfind("G1 ", 0) == 0 || modalFeed) {
            if (l.find('F') != std::string::npos) feedSet = true;
            EXPECT_TRUE(feedSet) << l;
            motion = 1;
        }
    }
    EXPECT_FALSE(laserOn);
}

}  // namespace

TEST(GcodeWriter, VectorJobGolden) {
    PenListHandle pens;
    AddVectorPen(pens.Address());
    const std::string text = Write(MakeHeader(pens.Get()), 1, false, TestProfile());
    ExpectGolden("vector.gcode", text);
    ExpectProgramRules(text);
}

TEST(GcodeWriter, RasterJobGolden) {
    PenListHandle pens;
    AddRasterPen(pens.Address());
    const std::string text = Write(MakeHeader(pens.Get()), 7, false, TestProfile());
    ExpectGolden("raster.gcode", text);
    ExpectProgramRules(text);
}

TEST(GcodeWriter, CopiesAndFeedGolden) {
    PenListHandle pens;
    AddVectorPen(pens.Address());
    JobHeader h = MakeHeader(pens.Get());
    h.bCopies = 1;
    h.nRows = 2;
    h.nColumns = 2;
    h.dColumnInterval = 40;
    h.dRowInterval = 15;
    h.nFeedCount = 2;
    h.dFeedLength = 30;
    h.nCurrentPosition = 1;
    MachineProfile profile = TestProfile();
    profile.bDepthDrivesZ = true;
    pens.Get()->nDepthMost = 50;
    const std::string text = Write(h, 5, true, profile);
    ExpectGolden("copies_feed.gcode", text);
    ExpectProgramRules(text);
}

TEST(GcodeWriter, SpeedAndPowerMapping) {
    struct Case {
        float speed;
        uint16_t most, least;
        uint16_t value;
        const char* expect;  // the run's feed line
    };
    const Case cases[] = {
        {10.0f, 0, 0, 255, "G1 X4 F600 S1000"},    // full value, no depth range: full power
        {0.0f, 0, 0, 51, "G1 X4 F1200 S200"},      // speed 0: the profile's 20 mm/s
        {2.5f, 100, 50, 0, "G1 X4 F150 S500"},     // level 0 is the least depth
        {2.5f, 100, 50, 255, "G1 X4 F150 S1000"},  // level 255 the most depth
    };
    for (const Case& c : cases) {
        PenListHandle pens;
        PenNode* pen = AppendPen(pens.Address(), 1);
        pen->nKind = 2;
        pen->fSpeedA = c.speed;
        pen->nDepthMost = c.most;
        pen->nDepthLeast = c.least;
        SegNode* s = AppendSeg(AppendPath(pen), 1, 0, 4, 0);
        s->wWord2 = s->wWord3 = c.value;
        const std::string text = Write(MakeHeader(pens.Get()), 7, false, TestProfile());
        EXPECT_NE(text.find(std::string(c.expect) + "\n"), std::string::npos) << c.expect << "\n" << text;
    }
}

TEST(GcodeWriter, AnchorsMapAxesSoTheJobKeepsItsPlace) {
    // Job coordinates run from the anchor into the job; the machine's Y grows upwards.
    struct Case {
        int anchor;
        const char* expect;
    };
    const Case cases[] = {{1, "G0 X2 Y-3"}, {3, "G0 X-2 Y-3"}, {7, "G0 X2 Y3"}, {9, "G0 X-2 Y3"}, {5, "G0 X2 Y3"}};
    for (const Case& c : cases) {
        PenListHandle pens;
        MakePen(pens.Address(), 1, {{2, 3}, {4, 3}})->nKind = 1;
        const std::string text = Write(MakeHeader(pens.Get()), c.anchor, false, TestProfile());
        EXPECT_NE(text.find(std::string(c.expect) + "\n"), std::string::npos) << c.anchor << "\n" << text;
    }
}

TEST(GcodeWriter, EmptyJobIsAValidProgram) {
    const std::string text = Write(MakeHeader(nullptr), 1, true, TestProfile());
    EXPECT_EQ(text, "$32=1\nG21 G90\nM5\nM5\nG0 X0 Y0\n");
}

TEST(GcodeWriter, HugeFeedCountRepeatsWithoutExpanding) {
    PenListHandle pens;
    AddVectorPen(pens.Address());
    JobHeader h = MakeHeader(pens.Get());
    h.nFeedCount = 5000000;
    h.dFeedLength = 1;
    Program p;
    std::string err;
    ASSERT_TRUE(WriteProgram(h, {1, false}, TestProfile(), p, err));
    EXPECT_EQ(p.nRepeat, 5000000u);
    EXPECT_LT(p.strBody.size(), 1000u);
    EXPECT_GT(p.LineCount(), 50000000u);
}

TEST(GcodeWriter, AbsurdCopiesAreRefused) {
    PenListHandle pens;
    AddVectorPen(pens.Address());
    JobHeader h = MakeHeader(pens.Get());
    h.nRows = 4000000000u;
    h.nColumns = 4000000000u;
    Program p;
    std::string err;
    EXPECT_FALSE(WriteProgram(h, {1, false}, TestProfile(), p, err));
    EXPECT_NE(err.find("copies"), std::string::npos) << err;
}

namespace {

// Vector and raster pens with numbers of every size: coordinates from a micrometre to
// a kilometre either side of 0, three decimals and fewer, dots and ramps of every
// value, and a feed beyond 10^12 mm/min.
void AddMixedPens(PenNode** ppHead, unsigned nSeed) {
    std::mt19937 rng(nSeed);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    auto coord = [&] {
        const double scale[] = {0.0004, 0.01, 1, 250, 99999, 999999};
        return std::round(unit(rng) * scale[rng() % 6] * 1e4) / 1e4;
    };
    PenNode* vec = AppendPen(ppHead, 1);
    vec->nKind = 1;
    vec->fSpeedA = rng() % 2 ? 7.25f : 3.0e10f;
    vec->nDepthMost = 35;
    for (int p = 0; p < 40; ++p) {
        PathNode* path = AppendPath(vec);
        double x = coord(), y = coord();
        for (int k = 0; k < 1 + static_cast<int>(rng() % 5); ++k) {
            const double nx = rng() % 3 ? coord() : x, ny = coord();
            AppendSeg(path, x, y, nx, ny);
            x = nx;
            y = ny;
        }
        if (rng() % 7 == 0) path->bHitPoint = 1;
    }
    PenNode* ras = AppendPen(ppHead, 2);
    ras->nKind = 2;
    ras->nDirection = static_cast<uint8_t>(rng() % 4);
    ras->fSpeedA = 40.0f;
    ras->nDepthMost = 120;
    ras->nDepthLeast = 5;
    PathNode* path = AppendPath(ras);
    for (int k = 0; k < 200; ++k) {
        const double a = coord(), b = rng() % 5 ? coord() : a, line = coord();
        SegNode* seg = ras->nDirection >= 2 ? AppendSeg(path, line, a, line, b) : AppendSeg(path, a, line, b, line);
        seg->wWord2 = static_cast<uint16_t>(rng() % 300);
        seg->wWord3 = static_cast<uint16_t>(rng() % 300);
    }
}

}  // namespace

// The limit is decided on the first copy's exact length, measured before anything is
// written: a job of exactly the limit is written, one byte over is refused with the
// sentence of the copies, whatever the numbers look like.
TEST(GcodeWriter, LimitIsTheFirstCopysExactLength) {
    struct Case {
        const char* name;
        int anchor;
        bool shortest;
        uint32_t rows, cols;
        int maxPower;
        bool depthDrivesZ;
    };
    const Case cases[] = {
        {"vector", 1, false, 1, 1, 1000, false}, {"raster", 7, false, 1, 1, 1000, false},
        {"copies", 5, true, 3, 2, 1000, true},   {"mixed", 3, false, 1, 1, 1000000, false},
        {"mixed weak laser", 9, true, 2, 2, 1, true},
    };
    for (const Case& c : cases) {
        for (unsigned seed = 1; seed <= 3; ++seed) {
            SCOPED_TRACE(std::string(c.name) + " seed " + std::to_string(seed));
            PenListHandle pens;
            if (std::string(c.name) == "vector" || std::string(c.name) == "copies") AddVectorPen(pens.Address());
            else if (std::string(c.name) == "raster") AddRasterPen(pens.Address());
            else AddMixedPens(pens.Address(), seed);
            MachineProfile profile = TestProfile();
            profile.nMaxPower = c.maxPower;
            profile.bDepthDrivesZ = c.depthDrivesZ;
            const JobOptions options{c.anchor, c.shortest};
            JobHeader one = MakeHeader(pens.Get());
            Program single;
            std::string err;
            ASSERT_TRUE(WriteProgram(one, options, profile, single, err)) << err;
            const uint64_t copyBytes = single.strBody.size();

            JobHeader h = one;
            h.nRows = c.rows;
            h.nColumns = c.cols;
            h.dColumnInterval = 1000;
            h.dRowInterval = 25;
            h.nFeedCount = 2;
            h.dFeedLength = 12.5;
            const uint64_t copies = uint64_t(c.rows) * c.cols;
            Program whole, atLimit, over;
            ASSERT_TRUE(WriteProgram(h, options, profile, whole, err)) << err;
            ASSERT_TRUE(WriteProgram(h, options, profile, atLimit, err, copyBytes * copies)) << err;
            EXPECT_EQ(atLimit.Flatten(), whole.Flatten());
            EXPECT_FALSE(WriteProgram(h, options, profile, over, err, copyBytes * copies - 1));
            EXPECT_EQ(err, "The job with its " + std::to_string(copies) +
                               " copies would make a program of more than 1 GiB; output fewer copies.");
            EXPECT_TRUE(over.strHead.empty() && over.strBody.empty() && over.strTail.empty());
        }
    }
}

// A body written on demand is the held body's text, handed on in blocks of whole
// lines as often as it is read; its counted bytes and lines are those of the text,
// the running time is the same, and a sink that stops takes no further block.
TEST(GcodeWriter, BodyWrittenOnDemandIsTheHeldText) {
    struct Case {
        const char* name;
        uint32_t rows, cols, feeds;
        bool shortest;
        size_t block;
    };
    const Case cases[] = {
        {"vector", 1, 1, 0, false, 64},     {"raster", 1, 1, 0, false, 1},      {"mixed", 1, 1, 0, true, 200},
        {"copies", 2, 3, 0, true, 500},     {"feeds", 1, 1, 3, false, 100},     {"copies and feeds", 3, 1, 2, false, 4096},
        {"one block", 1, 1, 0, false, 1 << 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PenListHandle pens;
        if (std::string(c.name) == "raster") AddRasterPen(pens.Address());
        else if (std::string(c.name) == "mixed") AddMixedPens(pens.Address(), 2);
        else {
            AddVectorPen(pens.Address());
            AddRasterPen(pens.Address());
        }
        JobHeader h = MakeHeader(pens.Get());
        h.nRows = c.rows;
        h.nColumns = c.cols;
        h.dColumnInterval = 100;
        h.dRowInterval = 30;
        h.nFeedCount = c.feeds;
        h.dFeedLength = 7.5;
        const MachineProfile profile = TestProfile();
        Program held, onDemand;
        std::string err;
        ASSERT_TRUE(WriteProgram(h, {1, c.shortest}, profile, held, err)) << err;
        ASSERT_TRUE(WriteProgram(h, {1, c.shortest}, profile, onDemand, err, kMaxBodyBytes, 0)) << err;
        ASSERT_TRUE(held.BodyHeld());
        ASSERT_FALSE(onDemand.BodyHeld());
        EXPECT_TRUE(onDemand.strBody.empty());
        onDemand.nBlockBytes = c.block;
        EXPECT_EQ(onDemand.BodyBytes(), held.strBody.size());
        EXPECT_EQ(onDemand.LineCount(), held.LineCount());
        EXPECT_EQ(onDemand.ByteCount(), held.ByteCount());
        EXPECT_EQ(onDemand.nRepeat, held.nRepeat);

        std::string text;
        size_t blocks = 0, longest = 0;
        for (const std::string& l : Lines(held.strBody)) longest = std::max(longest, l.size() + 1);
        for (int round = 0; round < 2; ++round) {
            ASSERT_TRUE(onDemand.WriteBody([&](std::string_view b) {
                EXPECT_FALSE(b.empty());
                EXPECT_EQ(b.back(), '\n');
                EXPECT_LT(b.size(), c.block + longest);
                text += b;
                ++blocks;
                return true;
            }));
        }
        EXPECT_EQ(text, held.strBody + held.strBody);
        EXPECT_EQ(onDemand.Flatten(), held.Flatten());
        EXPECT_EQ(onDemand.strBodyAxes, AxesUsed(held.strBody));
        // Walked line by line, as a stream reads it: the body is written one block ahead.
        auto walk = [](const Program& p) {
            std::string out;
            ProgramLines lines(p);
            while (!lines.AtEnd()) {
                if (!lines.HasLine()) {
                    std::this_thread::yield();
                    continue;
                }
                out.append(lines.Line()).append("\n");
                lines.Next();
            }
            EXPECT_EQ(lines.Error(), "");
            return out;
        };
        EXPECT_EQ(walk(onDemand), held.Flatten());
        EXPECT_EQ(walk(held), held.Flatten());
        {
            ProgramLines part(onDemand);  // left after a few lines: the writing stops
            for (int n = 0; n < 5 && !part.AtEnd();)
                if (part.HasLine()) {
                    part.Next();
                    ++n;
                }
        }
        const ProgramEstimate a = EstimateProgram(held, profile.motion), b = EstimateProgram(onDemand, profile.motion);
        EXPECT_EQ(a.nLines, b.nLines);
        EXPECT_DOUBLE_EQ(a.dSeconds, b.dSeconds);
        EXPECT_DOUBLE_EQ(a.dCutMm, b.dCutMm);

        // A name of this process's own: the same test runs again, at once, under the comma locale.
        const std::string file = ::testing::TempDir() + "on_demand_" + std::to_string(::getpid()) + ".out";
        ASSERT_TRUE(WriteJobFile(onDemand, file, err)) << err;
        EXPECT_EQ(ReadFile(file), held.Flatten());
        std::remove(file.c_str());

        if (blocks > 2) {
            size_t taken = 0;
            EXPECT_FALSE(onDemand.Write([&](std::string_view) { return ++taken < 2; }));
            EXPECT_EQ(taken, 2u);
        }
    }
}

TEST(GcodeWriter, UnreachablePointsAreRefused) {
    for (double bad : {std::nan(""), 1.0e9, -double(INFINITY)}) {
        PenListHandle pens;
        MakePen(pens.Address(), 4, {{0, 0}, {bad, 1}})->nKind = 1;
        Program p;
        std::string err;
        EXPECT_FALSE(WriteProgram(MakeHeader(pens.Get()), {1, false}, TestProfile(), p, err));
        EXPECT_NE(err.find("Pen 4"), std::string::npos) << err;
    }
}

TEST(GcodeWriter, NumbersHaveThreeDecimalsAtMost) {
    const std::pair<double, const char*> cases[] = {
        {0, "0"}, {-0.0001, "0"}, {12.5, "12.5"}, {-0.125, "-0.125"}, {3, "3"}, {1.23456, "1.235"}, {100000.0004, "100000"}};
    for (const auto& [v, s] : cases) {
        std::string out;
        AppendNumber(out, v);
        EXPECT_EQ(out, s) << v;
    }
    // An absurd feed (a speed near the float's largest) is written in full, not cut off.
    for (double v : {1.0e39, -2.0e40, 3.4e38 * 60.0}) {
        std::string out;
        AppendNumber(out, v);
        EXPECT_EQ(out.find_first_not_of("-0123456789"), std::string::npos) << out;
        EXPECT_EQ(ParseNumber<double>(out), v) << out;
    }
}
