// The laser fields of job pens in the program: power within the pen's range, passes,
// air assist around the pen's work, constant or dynamic power; values beyond their
// ranges never reach a word; and the programs pass a GRBL 1.1 controller.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "link/gcode_writer.h"
#include "link/link_fixture.h"
#include "link/link_jobs.h"
#include "link/pty_controller.h"
#include "link/time_estimate.h"

using namespace dravikon;

namespace {

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

std::string Write(const JobHeader& h, const MachineProfile& profile = TestProfile(), bool bShortest = false) {
    Program p;
    std::string err;
    EXPECT_TRUE(WriteProgram(h, {1, bShortest}, profile, p, err)) << err;
    return p.Flatten();
}

KS_PenLaser Laser(double power, uint32_t passes = 1, bool air = false, bool constant = false, double minPower = 0) {
    KS_PenLaser l{};
    l.dPower = power;
    l.dMinPower = minPower;
    l.nPasses = passes;
    l.bAirAssist = air ? 1 : 0;
    l.bConstantPower = constant ? 1 : 0;
    return l;
}

// A header whose pens carry the laser fields of table.
struct LaserJob {
    PenListHandle pens;
    std::vector<KS_PenLaser> table;
    KS_JobExtension ext{};
    JobHeader Header() {
        JobHeader h = MakeHeader(pens.Get());
        ext.nSize = sizeof ext;
        ext.nPenCount = static_cast<uint32_t>(table.size());
        ext.pPens = table.data();
        h.pExtension = &ext;
        return h;
    }
};

// The S values of the feed lines of a program.
std::vector<long> SWords(const std::string& text) {
    std::vector<long> out;
    for (const std::string& l : Lines(text)) {
        const size_t s = l.find('S');
        if (s != std::string::npos && l[0] != '$') out.push_back(std::stol(l.substr(s + 1)));
    }
    return out;
}

size_t Count(const std::string& text, const std::string& line) {
    const auto lines = Lines(text);
    return static_cast<size_t>(std::count(lines.begin(), lines.end(), line));
}

}  // namespace

TEST(LaserFields, NoExtensionOrAnUnsetOneWritesTheProgramOfToday) {
    PenListHandle pens;
    AddVectorPen(pens.Address());
    AddRasterPen(pens.Address());
    const std::string plain = Write(MakeHeader(pens.Get()));
    const KS_PenLaser unset = Laser(100);
    const std::vector<KS_PenLaser> table = {unset, unset};
    KS_JobExtension ext{sizeof ext, 2, table.data()};
    JobHeader h = MakeHeader(pens.Get());
    h.pExtension = &ext;
    EXPECT_EQ(Write(h), plain);
    ext.nSize = 8;  // a caller that knows no field of the extension
    const std::vector<KS_PenLaser> low = {Laser(10), Laser(10)};
    ext.pPens = low.data();
    EXPECT_EQ(Write(h), plain);
    ext.nSize = sizeof ext;
    ext.pPens = nullptr;
    EXPECT_EQ(Write(h), plain);
}

TEST(LaserFields, PowerPassesAirAndModeOfEachPen) {
    LaserJob job;
    AddVectorPen(job.pens.Address());                        // pen 0: 30 %, three passes, air
    PenNode* second = AddVectorPen(job.pens.Address());      // pen 1: 80 % constant
    second->nPen = 3;
    AddVectorPen(job.pens.Address());                        // pen 2: no entry
    job.table = {Laser(30, 3, true), Laser(80, 1, false, true)};
    const std::string text = Write(job.Header());
    const auto lines = Lines(text);
    // Pen 0: air on before its first move, off after its last; its square three times.
    const auto m8 = std::find(lines.begin(), lines.end(), "M8");
    const auto m9 = std::find(lines.begin(), lines.end(), "M9");
    ASSERT_NE(m8, lines.end());
    ASSERT_NE(m9, lines.end());
    EXPECT_EQ(Count(text, "M8"), 1u);
    EXPECT_EQ(Count(text, "M9"), 1u);
    EXPECT_EQ(m8 - lines.begin(), 3) << "right after the start";
    const std::string pen0(text.substr(text.find("M8\n"), text.find("M9\n") - text.find("M8\n")));
    EXPECT_EQ(Count(pen0, "G0 X0 Y0"), 3u) << pen0;
    EXPECT_EQ(Count(pen0, "G4 P0.25"), 3u) << "the hit point of every pass";
    EXPECT_NE(pen0.find("S300"), std::string::npos);
    EXPECT_EQ(pen0.find("M3\n"), std::string::npos);
    for (long s : SWords(pen0)) EXPECT_EQ(s, 300);
    // Pen 1 constant at 80 %, pen 2 as today.
    const std::string rest = text.substr(text.find("M9\n"));
    const std::string pen1 = rest.substr(0, rest.find("G0 X0 Y0", rest.find("M3 S800")));
    EXPECT_NE(pen1.find("M3\nG1 X10 S800"), std::string::npos) << pen1;
    EXPECT_EQ(pen1.find("M4\n"), std::string::npos) << pen1;
    const std::string pen2 = rest.substr(pen1.size());
    EXPECT_NE(pen2.find("M4\nG1 X10 S1000"), std::string::npos) << pen2;
    EXPECT_EQ(Count(text, "M3 S1000"), 1u) << "pen 2's hit point at full power";
}

TEST(LaserFields, RasterLevelsMoveBetweenMinimumAndPower) {
    LaserJob job;
    AddRasterPen(job.pens.Address());
    job.table = {Laser(60, 2, false, false, 20)};
    const std::string text = Write(job.Header());
    const std::vector<long> s = SWords(text);
    ASSERT_FALSE(s.empty());
    for (long v : s) EXPECT_TRUE(v == 0 || (v >= 200 && v <= 600)) << v;
    EXPECT_NE(std::find(s.begin(), s.end(), 600), s.end()) << "the darkest level at the power";
    EXPECT_EQ(Count(text, "G0 X1 Y0"), 2u) << "two passes";
}

TEST(LaserFields, ValuesBeyondTheirRangesNeverReachAWord) {
    const double nan = std::nan("");
    const KS_PenLaser bad[] = {Laser(150, 0), Laser(-5, 1000000000), Laser(nan, 2), Laser(50, 1, false, false, 90),
                               Laser(INFINITY, 1, false, false, nan)};
    for (const KS_PenLaser& l : bad) {
        LaserJob job;
        AddVectorPen(job.pens.Address());
        AddRasterPen(job.pens.Address());
        job.table = {l, l};
        MachineProfile profile = TestProfile();
        profile.bDepthDrivesZ = true;
        const std::string text = Write(job.Header(), profile);
        for (const std::string& line : Lines(text)) {
            EXPECT_EQ(line.find_first_of("eEin"), std::string::npos) << line;  // no exponent, nan or inf
            EXPECT_LE(line.size(), 79u) << line;
        }
        for (long v : SWords(text)) EXPECT_TRUE(v >= 0 && v <= 1000) << v;
        EXPECT_LE(Count(text, "G0 X0 Y0"), 101u) << "at most 100 passes and the way home";
    }
}

TEST(LaserFields, PassDepthLowersZWhenDepthDrivesZ) {
    LaserJob job;
    PenNode* pen = AddVectorPen(job.pens.Address());
    pen->nDepthMost = 50;
    KS_PenLaser l = Laser(100, 3);
    l.dPassDepth = 0.25;
    job.table = {l};
    MachineProfile profile = TestProfile();
    profile.bDepthDrivesZ = true;
    const std::string text = Write(job.Header(), profile);
    EXPECT_NE(text.find("G1 Z-0.5 F600"), std::string::npos) << text;
    EXPECT_NE(text.find("G1 Z-0.75"), std::string::npos) << text;
    EXPECT_NE(text.find("G1 Z-1\n"), std::string::npos) << text;
    profile.bDepthDrivesZ = false;
    EXPECT_EQ(Write(job.Header(), profile).find('Z'), std::string::npos);
}

TEST(LaserFields, AirAssistCodeOfTheProfile) {
    LaserJob job;
    AddVectorPen(job.pens.Address());
    job.table = {Laser(50, 1, true)};
    MachineProfile profile = ParseProfile("[Machine]\nAirAssistCode=7\n");
    EXPECT_EQ(profile.nAirAssistCode, 7);
    const std::string text = Write(job.Header(), profile);
    EXPECT_EQ(Count(text, "M7"), 1u);
    EXPECT_EQ(Count(text, "M8"), 0u);
    EXPECT_EQ(ParseProfile("[Machine]\nAirAssistCode=9\n").nAirAssistCode, 8) << "only 7 or 8";
    EXPECT_EQ(ParseProfile(FormatProfile(profile)).nAirAssistCode, 7);
}

TEST(LaserFields, TheEstimateCountsEveryPass) {
    auto estimate = [](const std::string& text) {
        TimeEstimator est(TestProfile().motion);
        for (const std::string& l : Lines(text)) est.Line(l);
        return est.Finish();
    };
    LaserJob job;
    AddVectorPen(job.pens.Address());
    job.table = {Laser(100, 1)};
    const ProgramEstimate once = estimate(Write(job.Header()));
    job.table = {Laser(100, 3)};
    const ProgramEstimate thrice = estimate(Write(job.Header()));
    EXPECT_NEAR(thrice.dCutMm, 3 * once.dCutMm, 1e-6);
    EXPECT_GT(thrice.dSeconds, 2.5 * once.dSeconds);
}

TEST_F(LinkServiceTest, ProgramsWithLaserFieldsPassAGrbl11Controller) {
    for (const bool bMist : {false, true}) {
      for (const bool bKept : {false, true}) {
        SCOPED_TRACE(bMist ? "M7 built in" : "stock controller");
        SCOPED_TRACE(bKept ? "kept: written again in blocks while it streams" : "held");
        m_inbox.Clear();
        PtyController pty(PtyController::Grbl11Responder(bMist));
        Use(pty.SlavePath());
        LaserJob job;
        AddVectorPen(job.pens.Address());
        AddRasterPen(job.pens.Address());
        job.table = {Laser(30, 2, true, true), Laser(80, 3, true, false, 10)};
        JobHeader h = job.Header();
        h.nPort = 2;
        ASSERT_EQ(SendHeader(h, bKept), 1);
        const Message end = m_inbox.WaitEnd();
        EXPECT_EQ(end.nCode, KS_CODE_FINISHED) << end.text;
        const std::string got = pty.ReceivedLines();
        EXPECT_TRUE(got == HeldText(h)) << "the lines of the program the writer makes";
        EXPECT_NE(got.find("M8\n"), std::string::npos);
        EXPECT_NE(got.find("M9\n"), std::string::npos);
        EXPECT_NE(got.find("M3\n"), std::string::npos);
      }
    }
    // M7 where the controller lacks it: the controller's error ends the job.
    m_inbox.Clear();
    PtyController pty(PtyController::Grbl11Responder(false));
    Use(pty.SlavePath());
    std::string ini;
    {
        std::ifstream in(m_dir.Path() + "machine.ini");
        std::ostringstream s;
        s << in.rdbuf();
        ini = s.str();
    }
    const size_t at = ini.find("AirAssistCode=8");
    ASSERT_NE(at, std::string::npos);
    ini.replace(at, 15, "AirAssistCode=7");
    std::ofstream(m_dir.Path() + "machine.ini") << ini;
    LaserJob job;
    AddVectorPen(job.pens.Address());
    job.table = {Laser(30, 1, true)};
    JobHeader h = job.Header();
    h.nPort = 2;
    ASSERT_EQ(SendHeader(h, false), 1);
    const Message end = m_inbox.WaitEnd();
    EXPECT_EQ(end.nCode, KS_CODE_FAILED);
    EXPECT_NE(end.text.find("error:20"), std::string::npos) << end.text;
}
