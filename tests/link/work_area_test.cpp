// Where a job lands on the machine: the mapping of a drawing into the machine's
// frame (origin corner x start mode x anchor), the profile's work area, and the
// refusal of a job that would leave the work area before anything is sent.
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "link/gcode_writer.h"
#include "link/link_fixture.h"
#include "link/link_jobs.h"
#include "link/machine_profile.h"
#include "link/pty_controller.h"
#include "link/resume.h"
#include "link/work_area.h"
#include "support/temp_dir.h"

using namespace dravikon;

namespace {

// The outline of a W x H mm drawing placed about anchor 1..9 as the output run
// places it (job millimetres from the anchor's point, the anchor's axes negated).
PenNode* AddPlacedRectangle(PenNode** head, int anchor, double w, double h) {
    const int col = (anchor - 1) % 3, row = (anchor - 1) / 3;
    const double rx = col == 0 ? 0 : col == 1 ? w / 2 : w;
    const double ry = row == 0 ? 0 : row == 1 ? h / 2 : h;
    const bool negX = anchor == 3 || anchor == 6 || anchor == 9;
    const bool negY = anchor >= 4;
    auto X = [&](double x) { return (negX ? -1 : 1) * (x - rx); };
    auto Y = [&](double y) { return (negY ? -1 : 1) * (y - ry); };
    PenNode* pen = MakePen(head, 1, {{X(0), Y(0)}, {X(w), Y(0)}, {X(w), Y(h)}, {X(0), Y(h)}, {X(0), Y(0)}}, true);
    pen->nKind = 1;
    pen->fSpeedA = pen->fSpeedB = 10.0f;
    return pen;
}

struct Box {
    double x0, y0, x1, y1;
};

// The box of the program's moves between its head and its tail (the drawing),
// read from its words as the controller reads them in absolute mode.
Box DrawingBox(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    Box b{1e9, 1e9, -1e9, -1e9};
    double x = 0, y = 0;
    for (size_t i = 0; i + 1 < lines.size(); ++i) {  // the last line returns to the work origin
        const std::string& l = lines[i];
        bool moved = false;
        for (size_t k = 0; k < l.size(); ++k) {
            if (l[k] != 'X' && l[k] != 'Y') continue;
            const double v = std::stod(l.substr(k + 1));
            (l[k] == 'X' ? x : y) = v;
            moved = true;
        }
        if (!moved) continue;
        b = {std::min(b.x0, x), std::min(b.y0, y), std::max(b.x1, x), std::max(b.y1, y)};
    }
    return b;
}

MachineProfile FrameProfile(OriginCorner corner, double w = 400, double h = 400) {
    MachineProfile p = DefaultProfile();
    p.frame.nOrigin = corner;
    p.frame.dWidth = w;
    p.frame.dHeight = h;
    p.frame.bUserOrigin = true;
    p.frame.dUserX = 30;
    p.frame.dUserY = 40;
    return p;
}

struct MappingCase {
    OriginCorner corner;
    StartFrom start;
    int anchor;
    Box expected;  // the drawing's box in machine coordinates
};

constexpr OriginCorner FL = OriginCorner::FrontLeft, RL = OriginCorner::RearLeft, FR = OriginCorner::FrontRight,
                       RR = OriginCorner::RearRight;
constexpr StartFrom ABS = StartFrom::Absolute, CUR = StartFrom::Current, ORG = StartFrom::UserOrigin;

// Work offset (G54) 0; the head at machine X 150, Y 120 for the current position.
const MappingCase kMapping[] = {
    // absolute: the anchor's point of the drawing on the same point of the work area
    {FL, ABS, 1, {0, 350, 100, 400}},     {FL, ABS, 3, {300, 350, 400, 400}},  {FL, ABS, 5, {150, 175, 250, 225}},
    {FL, ABS, 7, {0, 0, 100, 50}},        {FL, ABS, 9, {300, 0, 400, 50}},     {FL, ABS, 2, {150, 350, 250, 400}},
    {RL, ABS, 1, {0, -50, 100, 0}},       {RL, ABS, 3, {300, -50, 400, 0}},    {RL, ABS, 5, {150, -225, 250, -175}},
    {RL, ABS, 7, {0, -400, 100, -350}},   {RL, ABS, 9, {300, -400, 400, -350}},
    {FR, ABS, 1, {-400, 350, -300, 400}}, {FR, ABS, 3, {-100, 350, 0, 400}},   {FR, ABS, 5, {-250, 175, -150, 225}},
    {FR, ABS, 7, {-400, 0, -300, 50}},    {FR, ABS, 9, {-100, 0, 0, 50}},
    {RR, ABS, 1, {-400, -50, -300, 0}},   {RR, ABS, 3, {-100, -50, 0, 0}},     {RR, ABS, 5, {-250, -225, -150, -175}},
    {RR, ABS, 7, {-400, -400, -300, -350}}, {RR, ABS, 9, {-100, -400, 0, -350}}, {RR, ABS, 6, {-100, -225, 0, -175}},
    // current position: the anchor's point where the head is, whatever the corner
    {FL, CUR, 1, {150, 70, 250, 120}},    {FL, CUR, 5, {100, 95, 200, 145}},   {RR, CUR, 9, {50, 120, 150, 170}},
    {FR, CUR, 7, {150, 120, 250, 170}},
    // user origin (30, 40): the anchor's point there
    {FL, ORG, 7, {30, 40, 130, 90}},      {RL, ORG, 3, {-70, -10, 30, 40}},    {FR, ORG, 5, {-20, 15, 80, 65}},
    {RR, ORG, 1, {30, -10, 130, 40}},
};

}  // namespace

TEST(WorkAreaMapping, EachCornerStartAndAnchorPutsTheDrawingWhereExpected) {
    for (const MappingCase& c : kMapping) {
        SCOPED_TRACE(std::string(OriginName(c.corner)) + " " + StartFromName(c.start) + " anchor " +
                     std::to_string(c.anchor));
        PenListHandle pens;
        AddPlacedRectangle(pens.Address(), c.anchor, 100, 50);
        JobHeader h = MakeHeader(pens.Get());
        h.nCurrentPosition = c.start == CUR ? 1 : 0;
        const MachineProfile profile = FrameProfile(c.corner);
        Program program;
        std::string err;
        ASSERT_TRUE(WriteProgram(h, {c.anchor, false, c.start}, profile, program, err)) << err;
        const std::string text = program.Flatten();
        EXPECT_EQ(text.find("G10 L20") != std::string::npos, c.start == CUR);
        const Box rel = DrawingBox(text);  // program coordinates
        const double mpos[6] = {150, 120, 0, 0, 0, 0}, wco[6] = {};
        const double ox = c.start == CUR ? mpos[0] : 0, oy = c.start == CUR ? mpos[1] : 0;
        EXPECT_NEAR(rel.x0 + ox, c.expected.x0, 1e-9);
        EXPECT_NEAR(rel.y0 + oy, c.expected.y0, 1e-9);
        EXPECT_NEAR(rel.x1 + ox, c.expected.x1, 1e-9);
        EXPECT_NEAR(rel.y1 + oy, c.expected.y1, 1e-9);
        // The box the check uses holds the drawing and the start and end at the work origin.
        const MachineBox m = ProgramMachineBox(program, mpos, wco);
        EXPECT_NEAR(m.dMinX, std::min(c.expected.x0, ox), 1e-9);
        EXPECT_NEAR(m.dMaxX, std::max(c.expected.x1, ox), 1e-9);
        EXPECT_NEAR(m.dMinY, std::min(c.expected.y0, oy), 1e-9);
        EXPECT_NEAR(m.dMaxY, std::max(c.expected.y1, oy), 1e-9);
        if (c.start == ABS) EXPECT_EQ(OutsideWorkArea(m, profile.frame, "The job", false), "");
    }
}

// With the profile a missing machine.ini is written with, every anchor's job lies
// inside the 400 x 400 work area, and so does every copy that fits.
TEST(WorkAreaMapping, WithTheDefaultsEveryAnchorLiesInsideTheWorkArea) {
    TempDir dir;
    const MachineProfile profile = LoadProfile(dir.Path() + "/");
    EXPECT_EQ(profile.frame.nOrigin, FL);
    EXPECT_EQ(profile.frame.dWidth, 400);
    EXPECT_EQ(profile.frame.dHeight, 400);
    for (int anchor = 1; anchor <= 9; ++anchor) {
        PenListHandle pens;
        AddPlacedRectangle(pens.Address(), anchor, 100, 50);
        JobHeader h = MakeHeader(pens.Get());
        h.nRows = 3;
        h.nColumns = 2;
        h.dRowInterval = 60;
        h.dColumnInterval = 110;
        Program program;
        std::string err;
        ASSERT_TRUE(WriteProgram(h, {anchor, false}, profile, program, err)) << err;
        const double zero[6] = {};
        const MachineBox m = ProgramMachineBox(program, zero, zero);
        EXPECT_EQ(OutsideWorkArea(m, profile.frame, "The job", false), "") << "anchor " << anchor;
        EXPECT_GE(m.dMinX, 0);
        EXPECT_LE(m.dMaxX, 400);
    }
}

// A profile written before the work area existed keeps its programs byte for byte:
// the anchor is the work origin and nothing is checked.
TEST(WorkAreaMapping, AProfileWithoutWorkAreaKeepsTheOldProgram) {
    const std::string old = "[Ports]\nCOM1=sim\n[Machine]\nBaud=115200\n";
    const MachineProfile profile = ParseProfile(old);
    EXPECT_FALSE(profile.frame.Set());
    EXPECT_EQ(FormatProfile(profile).find("[WorkArea]"), std::string::npos);
    PenListHandle pens;
    AddPlacedRectangle(pens.Address(), 3, 100, 50);
    JobHeader h = MakeHeader(pens.Get());
    Program program;
    std::string err;
    ASSERT_TRUE(WriteProgram(h, {3, false}, profile, program, err)) << err;
    EXPECT_EQ(program.Flatten(),
              "$32=1\nG21 G90\nM5\nG0 X-100 Y0\nM4\nG1 X0 F600 S1000\nY-50\nX-100\nY0\nM5\nM5\nG0 X0 Y0\n");
}

TEST(WorkAreaProfile, KeysReadWrittenAndUpdatedInPlace) {
    MachineProfile p = ParseProfile("[WorkArea]\nOrigin=rear-right\nWidth=300.5\nHeight=200 ; the bed\nUserOriginX=12\n");
    EXPECT_EQ(p.frame.nOrigin, RR);
    EXPECT_EQ(p.frame.dWidth, 300.5);
    EXPECT_EQ(p.frame.dHeight, 200);
    EXPECT_FALSE(p.frame.bUserOrigin);  // X without Y
    // Bad values keep their defaults; the corner must be one of the four.
    p = ParseProfile("[WorkArea]\nOrigin=middle\nWidth=-3\nHeight=abc\n");
    EXPECT_FALSE(p.frame.Set());
    EXPECT_EQ(p.frame.dWidth, 0);
    // Width outside [WorkArea] is no work-area key.
    EXPECT_EQ(ParseProfile("[Machine]\nWidth=50\n").frame.dWidth, 0);
    const MachineProfile round = ParseProfile(FormatProfile(FrameProfile(FR, 250, 150)));
    EXPECT_EQ(round.frame.nOrigin, FR);
    EXPECT_EQ(round.frame.dWidth, 250);
    EXPECT_EQ(round.frame.dHeight, 150);
    EXPECT_TRUE(round.frame.bUserOrigin);
    EXPECT_EQ(round.frame.dUserX, 30);

    TempDir dir;
    {
        std::ofstream(dir.Path() + "/machine.ini") << "; mine\n[Ports]\nCOM1=sim\n[WorkArea]\nOrigin=front-left\nWidth=0\n\n[Motion]\nPlannerBlocks=16\n";
    }
    ASSERT_TRUE(UpdateWorkArea(dir.Path() + "/", {{"Width", "310"}, {"Height", "290"}}));
    std::ifstream in(dir.Path() + "/machine.ini");
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(),
              "; mine\n[Ports]\nCOM1=sim\n[WorkArea]\nOrigin=front-left\nWidth=310\nHeight=290\n\n[Motion]\nPlannerBlocks=16\n");
}

TEST(WorkAreaMapping, UnknownAreaOrOriginIsRefusedInWords) {
    PenListHandle pens;
    AddPlacedRectangle(pens.Address(), 7, 100, 50);
    const JobHeader h = MakeHeader(pens.Get());
    Program program;
    std::string err;
    EXPECT_FALSE(WriteProgram(h, {7, false}, FrameProfile(FL, 0, 400), program, err));
    EXPECT_NE(err.find("work area is not known"), std::string::npos) << err;
    MachineProfile noOrigin = FrameProfile(FL);
    noOrigin.frame.bUserOrigin = false;
    EXPECT_FALSE(WriteProgram(h, {7, false, StartFrom::UserOrigin}, noOrigin, program, err));
    EXPECT_NE(err.find("No user origin is set"), std::string::npos) << err;
    MachineBox box{-0.5, 0, 401, 450};
    EXPECT_EQ(OutsideWorkArea(box, FrameProfile(FL).frame, "The job", true),
              "The job would leave the work area (the controller's soft limits): it reaches 0.5 mm beyond its left "
              "edge and 1 mm beyond its right edge and 50 mm beyond its rear edge (X -0.5 to 401, Y 0 to 450 mm in "
              "machine coordinates; the work area is X 0 to 400, Y 0 to 400).");
}

// A job 1 mm too wide for the controller's travel is refused in words before a line
// goes out.
TEST_F(LinkServiceTest, AJobOneMillimetreTooWideIsRefusedAndNothingIsSent) {
    PtyController pty(&PtyController::Ok, 1);
    PtyController::Firmware fw;
    pty.SetFirmware(fw);
    pty.SetSettings("$20=0\r\n$30=1000\r\n$32=1\r\n$130=100.000\r\n$131=100.000\r\n$132=50.000\r\n");
    MachineProfile p = DefaultProfile();
    p.arrDevices[1] = pty.SlavePath();
    p.nBaud = 1000000;
    p.nAnswerTimeoutMs = 1500;
    p.nConnectTimeoutMs = 1000;
    p.frame.nOrigin = FL;
    p.frame.dWidth = 100;
    p.frame.dHeight = 100;
    std::ofstream(m_dir.Path() + "machine.ini") << FormatProfile(p);
    LinkService::Instance().SetReceiver(&Inbox::Receive, &m_inbox, m_dir.Path().c_str());

    PenListHandle pens;
    AddPlacedRectangle(pens.Address(), 7, 101, 50);
    JobHeader h = MakeHeader(pens.Get(), 2);
    LinkParams lp = MakeParams(0, 0, 7);
    ASSERT_EQ(LinkService::Instance().DataProcess(&lp, &h), 1);
    const Message end = m_inbox.WaitEnd();
    EXPECT_EQ(end.nCode, KS_CODE_FAILED);
    EXPECT_NE(end.text.find("it reaches 1 mm beyond its right edge"), std::string::npos) << end.text;
    EXPECT_NE(end.text.find("Nothing was sent."), std::string::npos) << end.text;
    EXPECT_EQ(pty.ReceivedLines(), "");

    // 100 mm wide fits, and streams.
    m_inbox.Clear();
    PenListHandle fits;
    AddPlacedRectangle(fits.Address(), 7, 100, 50);
    JobHeader h2 = MakeHeader(fits.Get(), 2);
    ASSERT_EQ(LinkService::Instance().DataProcess(&lp, &h2), 1);
    const Message done = m_inbox.WaitEnd();
    EXPECT_EQ(done.nCode, KS_CODE_FINISHED) << done.text;
    EXPECT_NE(pty.ReceivedLines().find("G1 X100"), std::string::npos);
}

// A job file is read for where its moves go: one that reaches beyond the work area is
// refused before a line goes out; one that fits streams.
TEST_F(LinkServiceTest, AJobFileBeyondTheWorkAreaIsRefused) {
    PtyController pty(&PtyController::Ok, 1);
    pty.SetFirmware(PtyController::Firmware{});
    pty.SetSettings("$130=100.000\r\n$131=100.000\r\n$132=50.000\r\n");
    MachineProfile p = FrameProfile(FL, 100, 100);
    p.arrDevices[1] = pty.SlavePath();
    p.nBaud = 1000000;
    p.nAnswerTimeoutMs = 1500;
    p.nConnectTimeoutMs = 1000;
    std::ofstream(m_dir.Path() + "machine.ini") << FormatProfile(p);
    LinkService::Instance().SetReceiver(&Inbox::Receive, &m_inbox, m_dir.Path().c_str());
    ASSERT_EQ(SendText(2, "G21 G90\nG0 X20 Y10\nG91\nG1 X81 F600\nG90\nG0 X0 Y0\n"), 1);
    const Message end = m_inbox.WaitEnd();
    EXPECT_EQ(end.nCode, KS_CODE_FAILED);
    EXPECT_NE(end.text.find("it reaches 1 mm beyond its right edge"), std::string::npos) << end.text;
    EXPECT_EQ(pty.ReceivedLines(), "");
    m_inbox.Clear();
    ASSERT_EQ(SendText(2, "G21 G90\nG0 X20 Y10\nG1 X100 F600\nG0 X0 Y0\n"), 1);
    EXPECT_EQ(m_inbox.WaitEnd().nCode, KS_CODE_FINISHED);
    EXPECT_EQ(pty.ReceivedLines(), "G21 G90\nG0 X20 Y10\nG1 X100 F600\nG0 X0 Y0\n");
    // From the current point, every position is measured from the head.
    double x0, y0, x1, y1;
    bool current = false;
    Program prog;
    prog.strHead = "G21 G90\nG10 L20 P0 X0 Y0\nG0 X-5 Y3\nG1 X7\n";
    ASSERT_TRUE(ProgramPositions(prog, x0, y0, x1, y1, current));
    EXPECT_TRUE(current);
    EXPECT_EQ(x0, -5);
    EXPECT_EQ(x1, 7);
    EXPECT_EQ(y1, 3);
    prog.strHead = "G91\nG0 X5\n";  // from an unknown point
    EXPECT_FALSE(ProgramPositions(prog, x0, y0, x1, y1, current));
    prog.strHead = "G53 G0 X5\n";   // machine coordinates
    EXPECT_FALSE(ProgramPositions(prog, x0, y0, x1, y1, current));
}

// A named machine keeps its own work area: the controller's travel goes into its
// section, and its jobs are placed in its frame.
TEST(WorkAreaProfile, ANamedMachineKeepsItsOwnWorkArea) {
    TempDir dir;
    std::ofstream(dir.Path() + "machine.ini")
        << "[Ports]\nCOM1=sim\n[WorkArea]\nOrigin=front-left\nWidth=400\nHeight=400\n[Machine:Diode]\nPort=2\nWidth=0\n";
    ASSERT_TRUE(UpdateWorkArea(dir.Path(), {{"Width", "300"}, {"Height", "200"}}, "Diode"));
    const MachineProfile p = LoadProfile(dir.Path());
    EXPECT_EQ(p.frame.dWidth, 400);  // the default machine keeps its own
    const MachineProfile diode = ProfileForPort(p, 2);
    EXPECT_EQ(diode.strMachine, "Diode");
    EXPECT_EQ(diode.frame.nOrigin, FL);
    EXPECT_EQ(diode.frame.dWidth, 300);
    EXPECT_EQ(diode.frame.dHeight, 200);
}
