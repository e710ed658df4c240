// The check before sending: every line as GRBL 1.1 reads it, job files with long
// lines or CR line ends, programs of jobs whose values are at their limits, and the
// simulated controller answering what GRBL answers.
#include <cfloat>
#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>

#include <gtest/gtest.h>

#include "link/gcode_writer.h"
#include "link/job_file.h"
#include "link/link_fixture.h"
#include "link/program_check.h"
#include "link/pty_controller.h"
#include "link/sim_controller.h"

using namespace dravikon;

namespace {

std::string Fixture(const std::string& name) {
    std::ifstream in(std::string(CORVEXA_FIXTURES) + "/gcode/" + name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Every line of the program passes the check; the first that does not, otherwise "".
std::string FirstBadLine(const Program& program) {
    std::string err;
    return CheckBeforeSending(program, DefaultProfile(), "the program", err) ? "" : err;
}

}  // namespace

TEST(ProgramCheck, LinesAsTheControllerReadsThem) {
    const std::string longest = "G1X1." + std::string(74, '0');  // 79 characters
    const std::pair<std::string, const char*> cases[] = {
        {"G21 G90", ""},
        {"G1 X1.5 Y-2 F600 S1000", ""},
        {"$J=G91 G21 X12 F600", ""},
        {"$32=1", ""},
        {"G10 L20 P0 X0 Y0", ""},
        {"G53 G0 X0 Y0", ""},
        {"G4 P0.25", ""},
        {"M3 S0", ""},
        {"", ""},
        {"(a comment G0 G1) G0 X1 ; G91 G90", ""},
        {longest, ""},
        {" " + longest + " (and a comment)  ", ""},
        {longest + "1", "80 characters"},
        {"G1 X00000000000000000001", ""},
        {"G01 X00.5 F0100.25", ""},
        {"G38.2 Z-1 F10", ""},
        {"G00.5", "G00.5, a G-code"},
        {"G1.25", "G1.25, a G-code"},
        {"G1 X1 F0", "F to 0"},
        {"G1 X1 F0.000", "F to 0"},
        {"G1 X1 F-5", "negative"},
        {"G21 G90M5G91 G0 X1G0 X-1G90", "two G-codes of one modal group"},
        {"M3 M5", "two M-codes of one modal group"},
        {"G1 X1 X2", "X twice"},
        {"G1 X1E5", "the word E"},
        {"G1 Xnan", "without a number"},
        {"G1 Xinf", "without a number"},
        {"G1 X1234567890", "too large"},
        {"G91 G0 Q5", "the word Q"},
        {"G7", "G7, a G-code"},
        {"M62", "M62, an M-code"},
        {"G1 X1 #", "expects a word's letter"},
    };
    for (const auto& [line, expect] : cases) {
        const std::string why = CheckGrblLine(line);
        if (*expect == '\0') EXPECT_EQ(why, "") << line;
        else EXPECT_NE(why.find(expect), std::string::npos) << line << ": " << why;
    }
}

// A job file whose line is longer than GRBL's line buffer, or whose lines end in CR
// alone, and a program the controller would stop at: refused before the first line.
TEST(ProgramCheck, JobFilesAreReadAsTheControllerReadsThem) {
    std::string text, err;
    EXPECT_FALSE(PrepareJobFileText(Fixture("line90.out").data(), Fixture("line90.out").size(), text, err));
    EXPECT_NE(err.find("Line 2 of the job file is longer than the controller accepts"), std::string::npos) << err;

    const std::string cr = Fixture("cr_only.out");
    ASSERT_TRUE(PrepareJobFileText(cr.data(), cr.size(), text, err)) << err;
    EXPECT_EQ(text, "G21 G90\nM5\nG91 G0 X1\nG0 X-1\nG90\n");
    const std::string crlf = "G0 X1\r\nG0 X2\r\rG0 X3";
    ASSERT_TRUE(PrepareJobFileText(crlf.data(), crlf.size(), text, err)) << err;
    EXPECT_EQ(text, "G0 X1\nG0 X2\n\nG0 X3\n");

    // A line whose comment makes it longer than the receive buffer, though GRBL would
    // keep only its first characters, cannot be sent either.
    const std::string commented = "G0 X1 (" + std::string(130, 'c') + ")\n";
    EXPECT_FALSE(PrepareJobFileText(commented.data(), commented.size(), text, err));
    EXPECT_NE(err.find("Line 1 of the job file is longer than the controller accepts"), std::string::npos) << err;

    Program merged;
    merged.strHead = "G21 G90\nG21 G90M5G91 G0 X1G0 X-1G90\n";
    EXPECT_NE(FirstBadLine(merged).find("Line 2 of the program holds two G-codes"), std::string::npos);
}

// The CR-only job file goes out as five lines on a GRBL controller, and the 90-character
// one is refused with nothing sent.
TEST_F(LinkServiceTest, CrOnlyAndLongLineJobFilesOnTheController) {
    PtyController pty([](const std::string& line, int) {
        // GRBL: two modal words of a group in one line are error:21.
        return CheckGrblLine(line).empty() ? std::string("ok\r\n") : std::string("error:21\r\n");
    });
    Use(pty.SlavePath());
    auto send = [&](const std::string& file) {
        m_inbox.Clear();
        std::string image(sizeof(JobHeader), '\0');
        JobHeader copy = MakeHeader(nullptr, 2);
        std::memcpy(image.data(), &copy, sizeof copy);
        image += Fixture(file);
        LinkParams lp = MakeParams(1, static_cast<uint32_t>(image.size()));
        LinkService::Instance().DataProcess(&lp, image.data());
        return m_inbox.WaitEnd();
    };
    const Message cr = send("cr_only.out");
    EXPECT_EQ(cr.nCode, KS_CODE_FINISHED) << cr.text;
    EXPECT_EQ(pty.ReceivedLines(), "G21 G90\nM5\nG91 G0 X1\nG0 X-1\nG90\n");

    const Message longLine = send("line90.out");
    EXPECT_EQ(longLine.nCode, KS_CODE_FAILED);
    EXPECT_NE(longLine.text.find("Nothing was sent."), std::string::npos) << longLine.text;
    EXPECT_EQ(pty.ReceivedLines(), "G21 G90\nM5\nG91 G0 X1\nG0 X-1\nG90\n");  // nothing more
}

// The simulated controller refuses what GRBL refuses: the merged line of a CR-only file
// (two motion words, two distance modes), a line of 80 characters without its spaces,
// and it ends a line at CR.
TEST(ProgramCheck, SimulatedControllerAnswersAsGrbl) {
    SimController::Options o;
    o.nBaud = 4000000;
    SimController sim(std::make_shared<SimMachine>(), o);
    std::string err;
    auto ask = [&](const std::string& bytes, size_t answers) {
        sim.Write(bytes, 100, err);
        std::string got;
        for (int i = 0; i < 200; ++i) {
            char buf[256];
            const int n = sim.Read(buf, sizeof buf, 10, err);
            got.append(buf, static_cast<size_t>(std::max(n, 0)));
            size_t count = 0;
            for (size_t p = got.find("\r\n"); p != std::string::npos; p = got.find("\r\n", p + 2)) ++count;
            if (count >= answers) break;
        }
        return got;
    };
    EXPECT_EQ(ask("G21 G90M5G91 G0 X1G0 X-1G90\n", 1), "error:21\r\n");
    EXPECT_EQ(ask("G1 X1 X2 F100\n", 1), "error:25\r\n");
    EXPECT_EQ(ask("G0 X" + std::string(77, '1') + "\n", 1), "error:11\r\n");
    EXPECT_EQ(ask("G0  X" + std::string(76, '1') + " \n", 1), "ok\r\n");
    EXPECT_EQ(ask("G21 G90\rM5\rG91 G0 X1\rG0 X-1\rG90\r", 5), "ok\r\nok\r\nok\r\nok\r\nok\r\n");
}

// Every value of a job at its limits, and beyond them, still makes a program every line
// of which the controller runs: no F0, no line beyond 79 characters, no exponent, no
// nan or inf, no number of more digits than the controller holds.
TEST(ProgramCheck, ProgramsOfValuesAtTheirLimitsPassTheCheck) {
    const float kSpeeds[] = {1e-7f, 1e-3f, 0.0f, -1.0f, FLT_MAX, 1e10f, 3e37f,
                             std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()};
    const float kHits[] = {1e38f, 1e8f, -5.0f, 0.0f, std::numeric_limits<float>::quiet_NaN()};
    const uint16_t kDepths[] = {0, 10000, 65535};
    const double kCoords[] = {0.0, 999999.999, -999999.999};
    for (const bool z : {false, true}) {
        for (const float speed : kSpeeds) {
            for (const float hit : kHits) {
                for (const uint16_t depth : kDepths) {
                    for (const double at : kCoords) {
                        PenListHandle pens;
                        PenNode* v = AddVectorPen(pens.Address());
                        PenNode* r = AddRasterPen(pens.Address());
                        MakePath(v, {{at, at}, {at == 0.0 ? 1.0 : -at, at}});
                        for (PenNode* p : {v, r}) {
                            p->fSpeedA = p->fSpeedB = speed;
                            p->fHitTime = hit;
                            p->nDepthMost = depth;
                        }
                        JobHeader h = MakeHeader(pens.Get());
                        h.nFeedCount = 3;
                        h.dFeedLength = 999999.999;
                        MachineProfile profile = DefaultProfile();
                        profile.bDepthDrivesZ = z;
                        profile.nMaxPower = 1000000;
                        profile.dDefaultSpeed = 100000.0;
                        Program p;
                        std::string err;
                        ASSERT_TRUE(WriteProgram(h, {1, false}, profile, p, err)) << err;
                        const std::string why = FirstBadLine(p);
                        EXPECT_EQ(why, "") << "speed " << speed << " hit " << hit << " depth " << depth << " at "
                                           << at;
                        EXPECT_EQ(p.Flatten().find_first_of("eEnN"), std::string::npos);
                    }
                }
            }
        }
    }
}

// Copies and feeds are held to the reach of a point of the drawing; a feed axis that is
// not an axis letter of the controller is refused before anything is built.
TEST(ProgramCheck, CopiesFeedsAndFeedAxesBeyondReachAreRefused) {
    struct Case {
        uint32_t rows, cols;
        double rowStep, colStep, feedLen;
        uint32_t feeds;
        char axis;
        const char* expect;  // "" writes
    };
    const Case cases[] = {
        {2, 2, 1e6, 1e6, 0, 0, 'A', "beyond 1 km"},
        {1, 200001, 0, 5, 0, 0, 'A', "beyond 1 km"},
        {1, 1000, 0, 900, 0, 0, 'A', ""},
        {1, 1, 0, 0, 1.5e6, 2, 'A', "feed length"},
        {1, 1, 0, 0, 5, 2, 'N', "AxisFeed=N"},
        {1, 1, 0, 0, 5, 2, 'S', "AxisFeed=S"},
        {1, 1, 0, 0, 5, 2, 'F', "AxisFeed=F"},
        {1, 1, 0, 0, 5, 2, 'Q', "AxisFeed=Q"},
        {1, 1, 0, 0, 5, 0, 'Q', ""},  // no feed: the letter is not used
        {1, 1, 0, 0, 5, 2, 'C', ""},
    };
    for (const Case& c : cases) {
        PenListHandle pens;
        AddVectorPen(pens.Address());
        JobHeader h = MakeHeader(pens.Get());
        h.nRows = c.rows;
        h.nColumns = c.cols;
        h.dRowInterval = c.rowStep;
        h.dColumnInterval = c.colStep;
        h.nFeedCount = c.feeds;
        h.dFeedLength = c.feedLen;
        MachineProfile profile = DefaultProfile();
        profile.arrAxis[6] = c.axis;
        Program p;
        std::string err;
        const bool ok = WriteProgram(h, {1, false}, profile, p, err);
        if (*c.expect == '\0') {
            EXPECT_TRUE(ok) << err;
            EXPECT_EQ(FirstBadLine(p), "");
        } else {
            EXPECT_FALSE(ok);
            EXPECT_NE(err.find(c.expect), std::string::npos) << err;
        }
    }
}

// A feed axis that is not an axis letter: a move along it is refused before anything
// is sent, naming machine.ini's key.
TEST_F(LinkServiceTest, AMoveAlongAFeedAxisThatIsNoAxisIsRefused) {
    MachineProfile p = DefaultProfile();
    p.arrAxis[6] = 'N';
    std::ofstream(m_dir.Path() + "/machine.ini") << FormatProfile(p);
    LinkService::Instance().SetReceiver(&Inbox::Receive, &m_inbox, m_dir.Path().c_str());
    EXPECT_EQ(LinkService::Instance().SoloAxisMove(7, 5, 0, 0, 10, 1), 0);
    auto all = m_inbox.All();
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(all.back().nCode, KS_CODE_FAILED);
    EXPECT_NE(all.back().text.find("AxisFeed=N"), std::string::npos) << all.back().text;
    // The same for the jog and the frame along X and Y.
    p.arrAxis[6] = 'A';
    p.arrAxis[0] = 'Q';
    std::ofstream(m_dir.Path() + "/machine.ini") << FormatProfile(p);
    LinkService::Instance().SetReceiver(&Inbox::Receive, &m_inbox, m_dir.Path().c_str());
    m_inbox.Clear();
    EXPECT_EQ(LinkService::Instance().JogStart(1, 1, 10, 1), 0);
    EXPECT_EQ(LinkService::Instance().Frame(0, 0, 10, 10, 0, 10, 1), 0);
    all = m_inbox.All();
    ASSERT_EQ(all.size(), 2u);
    for (const Message& m : all) EXPECT_NE(m.text.find("AxisX=Q"), std::string::npos) << m.text;
}
