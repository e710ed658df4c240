// The program writer: golden programs for typical jobs, and the rules every
// program keeps.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

#include <gtest/gtest.h>

#include "link/gcode_writer.h"
#include "link/link_jobs.h"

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
}
