// The done part of a running job: the program's own moves up to the executed line.
#include <gtest/gtest.h>

#include <string>

#include "engine/output/job_progress.h"
#include "engine/output/output_model.h"

namespace {

// A program of a preamble and n burning moves, one a line, in the order the link
// chose (right to left here, the opposite of the preview's order).
std::string Program(int n, size_t* pPreamble) {
    std::string s = "$32=1\nG21\nG90\nG0 X100 Y0\nM4 S500\n";
    *pPreamble = 5;
    for (int i = 1; i <= n; ++i) s += "G1 X" + std::to_string(100 - i) + " F1200\n";
    return s + "M5\nG0 X0 Y0\n";
}

TEST(JobProgress, ExactlyTheFirstMovesOfTheExecutedLinesAreDone) {
    size_t pre = 0;
    const std::string text = Program(50, &pre);
    CProgramMoves moves;
    // Handed over in blocks that split lines.
    for (size_t at = 0; at < text.size(); at += 7) moves.Feed(std::string_view(text).substr(at, 7));
    moves.Finish();
    ASSERT_EQ(moves.Lines(), pre + 50 + 2);
    ASSERT_EQ(moves.Moves().size(), 1u + 50u + 1u);  // the rapid in, the cuts, the rapid home
    EXPECT_FALSE(moves.Moves().front().bBurn);
    EXPECT_FALSE(moves.Moves().back().bBurn);
    for (int k : {0, 1, 2, 25, 49, 50}) {
        const size_t done = moves.DoneCount(static_cast<int64_t>(pre) + k);
        ASSERT_EQ(done, 1u + static_cast<size_t>(k)) << k;
        for (size_t i = 1; i < done; ++i) {
            EXPECT_TRUE(moves.Moves()[i].bBurn);
            EXPECT_FLOAT_EQ(moves.Moves()[i].x2, static_cast<float>(100 - static_cast<int>(i)));
        }
    }
    EXPECT_EQ(moves.DoneCount(0), 0u);
    EXPECT_EQ(moves.DoneCount(-3), 0u);
    EXPECT_EQ(moves.DoneCount(1 << 30), moves.Moves().size());
}

TEST(JobProgress, ReadsModalStateAsTheControllerDoes) {
    struct Case {
        const char* text;
        float x2, y2;
        bool burn;
    };
    const Case cases[] = {
        {"G91\nG0 X5 Y5\nG1 X2 Y-1 S10 M3\n", 7, 4, true},      // incremental
        {"G20\nG1 X1 S100 M4\n", 25.4f, 0, true},               // inches
        {"M3 S0\nG1 X3\n", 3, 0, false},                        // no power
        {"M3 S9\nG0 X3\n", 3, 0, false},                        // rapid
        {"M4 S9\nG1 X3 (comment X99) ; Y77\n", 3, 0, true},     // comments
        {"M4 S9\nG1 X3\nM5\nG1 X4\n", 4, 0, false},             // laser off
    };
    for (const Case& c : cases) {
        CProgramMoves m;
        m.Feed(c.text);
        m.Finish();
        ASSERT_FALSE(m.Moves().empty()) << c.text;
        EXPECT_FLOAT_EQ(m.Moves().back().x2, c.x2) << c.text;
        EXPECT_FLOAT_EQ(m.Moves().back().y2, c.y2) << c.text;
        EXPECT_EQ(m.Moves().back().bBurn, c.burn) << c.text;
    }
    // Lines that set coordinates move nothing; a last line without its end is read.
    CProgramMoves m;
    m.Feed("G10 L20 P1 X0 Y0\nG92 X5\n$H\nM4 S5\nG1 X1 Y1");
    m.Finish();
    ASSERT_EQ(m.Moves().size(), 1u);
    EXPECT_EQ(m.Moves()[0].nLine, 5u);
    EXPECT_EQ(m.Lines(), 5u);
}

TEST(JobProgress, DonePixelsGrowWithTheExecutedLines) {
    size_t pre = 0;
    CProgramMoves moves;
    moves.Feed(Program(50, &pre));
    moves.Finish();
    JobPreview preview;
    preview.dMinX = -100;
    preview.dMaxX = 0;
    preview.dMinY = -1;
    preview.dMaxY = 1;
    size_t last = 0;
    for (int k : {0, 10, 30, 50}) {
        const std::vector<CanvasPoint> px =
            DonePixelLines(preview, moves, moves.DoneCount(static_cast<int64_t>(pre) + k), 100, 0, 236, 200, 18);
        EXPECT_EQ(px.size(), 2u * static_cast<size_t>(k)) << k;  // about 2 pixels a millimetre: each move shows
        EXPECT_GE(px.size(), last);
        last = px.size();
        // The anchor went to X100: the first cut starts at the preview's origin (right edge).
        if (k > 0) {
            EXPECT_EQ(px[0], (FitPreview(preview, 236, 200, 18).Pixel(0, 0)));
        }
    }
}

TEST(JobProgress, TheModelShowsDoneLinesOnlyForTheProgramItRead) {
    COutputModel model;
    model.OnRunLine(true, 10, 100, 100);
    EXPECT_EQ(model.DoneLines(), -1);  // no send
    model.OnSendStarted(1);
    model.OnRunLine(true, 10, 100, 100);
    EXPECT_EQ(model.DoneLines(), 10);
    model.OnRunLine(true, 10, 100, 99);   // another program runs
    EXPECT_EQ(model.DoneLines(), -1);
    model.OnRunLine(false, 10, 100, 100);  // the link answered nothing
    EXPECT_EQ(model.DoneLines(), -1);
    model.OnRunLine(true, 500, 100, 100);
    EXPECT_EQ(model.DoneLines(), 100);
    model.OnProgress(KS_CODE_FINISHED, 100);
    EXPECT_EQ(model.DoneLines(), -1);
}

}  // namespace
