// The box framing traces is where the job's program cuts: the program's extreme
// coordinates, for every anchor, whether taken from the built job or the drawing.
#include <algorithm>
#include <cstdlib>
#include <sstream>

#include <gtest/gtest.h>

#include "engine/document/corvexa_doc.h"
#include "engine/job/job_run.h"
#include "engine/machine/frame_box.h"
#include "link/gcode_writer.h"
#include "support/builders.h"
#include "layout/number_text.h"

namespace {

// The extreme X and Y of every move in a program body (words left out keep their value).
FrameBox ProgramBox(const std::string& body) {
    FrameBox b{1e300, 1e300, -1e300, -1e300};
    std::istringstream in(body);
    std::string line;
    while (std::getline(in, line)) {
        for (size_t i = 0; i < line.size(); ++i) {
            if ((line[i] != 'X' && line[i] != 'Y') || (i > 0 && line[i - 1] != ' ')) continue;
            const double v = ParseNumber<double>(std::string_view(line).substr(i + 1));
            double& lo = line[i] == 'X' ? b.dMinX : b.dMinY;
            double& hi = line[i] == 'X' ? b.dMaxX : b.dMaxY;
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
    }
    return b;
}

void ExpectBox(const FrameBox& got, const FrameBox& want, const char* what) {
    EXPECT_NEAR(got.dMinX, want.dMinX, 1e-9) << what;
    EXPECT_NEAR(got.dMinY, want.dMinY, 1e-9) << what;
    EXPECT_NEAR(got.dMaxX, want.dMaxX, 1e-9) << what;
    EXPECT_NEAR(got.dMaxY, want.dMaxY, 1e-9) << what;
}

}  // namespace

TEST(FrameBox, IsWhereTheProgramCutsForEveryAnchor) {
    for (int anchor = 1; anchor <= 9; ++anchor) {
        SCOPED_TRACE(anchor);
        CCorvexaDoc doc;
        doc.m_nDocKind = DocKind::Vector;
        doc.m_dUnitsPerInch = 25.4;  // one unit per millimetre
        doc.m_nAnchor = static_cast<uint8_t>(anchor);
        doc.m_pParams[1].nMethod = 6;
        PenListHandle drawing;
        MakePen(drawing.Address(), 1, {{10, 20}, {50, 20}, {50, 35}, {10, 35}, {10, 20}}, true);
        MakePath(drawing.Get(), {{20, 25}, {30, 30}});
        std::vector<PenColor> colors = {PenColor{0, 1, 1, "pen"}};
        std::vector<BlockGroupPair> pairs;
        SetJobExtent(doc, drawing.Get());

        FrameBox fromDrawing;
        ASSERT_TRUE(DocumentFrameBox(doc, drawing.Get(), anchor, fromDrawing));
        ExpectBox(fromDrawing, ExtentFrameBox(40, 15, anchor), "drawing");

        JobSource source{drawing.Get(), &colors, &pairs};
        ASSERT_EQ(RunJob(doc, source, JobRunOptions{}), JobRunStatus::Done);
        FrameBox fromJob;
        ASSERT_TRUE(DocumentFrameBox(doc, nullptr, anchor, fromJob));
        ExpectBox(fromJob, fromDrawing, "job");

        dravikon::Program program;
        std::string err;
        ASSERT_TRUE(dravikon::WriteProgram(doc.m_JobHeader, {anchor, false}, dravikon::DefaultProfile(), program, err))
            << err;
        ExpectBox(ProgramBox(program.strBody), fromJob, "program");
        FreePenList(&doc.m_pPenList);
    }
}

TEST(FrameBox, NothingToFrameInAnEmptyDocument) {
    CCorvexaDoc doc;
    FrameBox box;
    EXPECT_FALSE(DocumentFrameBox(doc, nullptr, 5, box));
    doc.m_nDocKind = DocKind::Vector;
    EXPECT_FALSE(DocumentFrameBox(doc, nullptr, 5, box));
}

TEST(FrameBox, PictureExtentInMillimetres) {
    CCorvexaDoc doc;
    MakeBitmap(doc, 40, 30, 2000);  // 2 pixels per millimetre
    FrameBox box;
    ASSERT_TRUE(DocumentFrameBox(doc, nullptr, 9, box));
    ExpectBox(box, FrameBox{-20, 0, 0, 15}, "picture");
}
