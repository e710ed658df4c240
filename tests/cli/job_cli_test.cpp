// corvexa-cli job: building and printing jobs of plot files and pictures.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "cli/run_cli.h"
#include "support/temp_dir.h"

namespace {

// Pen 1: a one-inch square; pen 2: a one-inch line to its right (1016 units per inch).
constexpr const char* kPlot = "IN;SP1;PU0,0;PD1016,0,1016,1016,0,1016,0,0;PU;SP2;PU2032,0;PD3048,0;SP0;";

// A failed run is recorded and gives a null value instead of parsing, which would throw. The
// calling test goes on, so it should check for a member or a size before reading further.
nlohmann::json Job(const std::vector<std::string>& args) {
    const CliRun run = RunCli(args);
    EXPECT_EQ(run.nStatus, 0) << run.strErr;
    return run.nStatus == 0 ? nlohmann::json::parse(run.strOut) : nlohmann::json();
}

TEST(CliJob, PlotFilePlacedAboutTheAnchor) {
    TempDir dir;
    const std::string plt = dir.Write("a.plt", kPlot);
    const std::string data = dir.File("data");
    struct Case {
        std::vector<std::string> extra;
        size_t nPens;
        double xOffset, yOffset;
        double x1, y1;  // first point of pen 1's first segment, millimetres
    };
    // The plot reader turns y over: the square spans y 0..25.4 mm from the top.
    for (const Case& c : {Case{{"--anchor", "1"}, 2, 0, 0, 0, 25.4},
                          Case{{"--anchor", "5"}, 2, -38.1, -12.7, -38.1, -12.7},
                          Case{{"--anchor", "1", "--mirror"}, 2, 0, 0, 76.2, 25.4},
                          Case{{"--anchor", "1", "--entry", "pen:1", "--order", "inner"}, 1, 0, 0, 0, 25.4}}) {
        // All cases share one data directory, so the first run creates it and the others find it
        // filled.
        std::vector<std::string> args = {"--data-dir", data, "job", plt};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        const auto j = Job(args);
        ASSERT_TRUE(j.contains("header"));
        // The drawing reaches from x 0 to 3048 units, and 3048 / 1016 x 25.4 is 76.2 mm. The size
        // is that of the whole drawing even in the last case, where only pen 1 goes into the job
        // and is itself 25.4 mm wide.
        EXPECT_DOUBLE_EQ(j["header"]["width"].get<double>(), 76.2);
        EXPECT_DOUBLE_EQ(j["header"]["height"].get<double>(), 25.4);
        // Anchor 1 leaves the drawing in place. Anchor 5 moves it by half its size, 76.2 / 2 =
        // 38.1 and 25.4 / 2 = 12.7, both to the negative side.
        EXPECT_DOUBLE_EQ(j["header"]["xOffset"].get<double>(), c.xOffset);
        EXPECT_DOUBLE_EQ(j["header"]["yOffset"].get<double>(), c.yOffset);
        ASSERT_EQ(j["pens"].size(), c.nPens);
        const auto& pen = j["pens"][0];
        EXPECT_EQ(pen["pen"], 1);
        EXPECT_EQ(pen["kind"], 1);
        const auto& seg = pen["paths"][0]["segs"][0];
        // The offset is already in the coordinates: with anchor 5, x 0 becomes -38.1. Mirroring
        // turns x over within the full width, so 0 becomes 76.2 - 0 = 76.2. A small tolerance is
        // used because the values come from unit conversions.
        EXPECT_NEAR(seg[0].get<double>(), c.x1, 1e-9);
        EXPECT_NEAR(seg[1].get<double>(), c.y1, 1e-9);
        EXPECT_EQ(seg.size(), 7u);  // x1, y1, x2, y2, type, start value, end value
    }
}

TEST(CliJob, PictureJob) {
    TempDir dir;
    const auto j = Job({"--data-dir", dir.File("data"), "job", std::string(CORVEXA_FIXTURES) + "/bmp/bw1.bmp", "--anchor", "1"});
    EXPECT_EQ(j["kind"], 2);
    EXPECT_DOUBLE_EQ(j["header"]["width"].get<double>(), 9.0 / 40);  // 9 pixels at 40 per millimetre
    ASSERT_GE(j["pens"].size(), 1u);
    // A picture without groups has its entry under number 0; the groups in the project test below
    // appear as 1 and 2.
    EXPECT_EQ(j["pens"][0]["pen"], 0);
}

TEST(CliJob, Refusals) {
    TempDir dir;
    const std::string plt = dir.Write("a.plt", kPlot);
    const std::string data = dir.File("data");
    struct Case {
        std::vector<std::string> args;
        int nStatus;
        const char* message;  // part of the error text
    };
    for (const Case& c : {Case{{"job", plt, "--entry", "pen:7"}, 1, "no pen 7"},
                          Case{{"job", plt, "--entry", "group:1"}, 1, "no groups"},
                          Case{{"job", plt, "--entry", "everything"}, 1, "--entry"},
                          Case{{"job", dir.File("missing.plt")}, 1, "missing.plt"},
                          Case{{"job", plt, "--anchor", "0"}, 2, ""},
                          Case{{"job", plt, "--order", "random"}, 2, ""},
                          Case{{"job"}, 2, ""}}) {
        // The data directory goes in front of the subcommand, so the case {"job"} is still a
        // command line without a file.
        std::vector<std::string> args = {"--data-dir", data};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const CliRun run = RunCli(args);
        // An anchor or order outside the accepted values gives 2, as does a missing file argument.
        // An entry that cannot be used gives 1, even when its text has no known form, as with
        // "everything".
        EXPECT_EQ(run.nStatus, c.nStatus) << c.args.back() << ": " << run.strErr;
        EXPECT_NE(run.strErr.find(c.message), std::string::npos) << run.strErr;
        EXPECT_TRUE(run.strOut.empty());
    }
}

}  // namespace

#include "engine/document/corvexa_doc.h"
#include "engine/document/prompts.h"
#include "engine/document/save_document.h"
#include "support/builders.h"

namespace {

TEST(CliJob, BitmapProjectWithTwoGroups) {
    TempDir dir;
    const std::string carve = dir.File("groups.carve");
    {
        // The document lives only in this block; the runs below see nothing but the saved file.
        CCorvexaDoc doc;
        // With 1000 pixels per metre, pixel numbers and millimetres are the same, so the expected
        // coordinates can be read straight from the rectangles filled here.
        MakeBitmap(doc, 40, 30, 1000);  // one pixel per millimetre
        // Each dark area lies inside one group rectangle set below: x 8 to 11 within 5 to 15, and
        // x 22 to 25 within 20 to 30.
        FillBitmapRect(doc, 8, 8, 11, 11, 0);
        FillBitmapRect(doc, 22, 8, 25, 11, 0);
        doc.m_pParams[0].nMethod = 3;  // nothing from the rest of the picture
        doc.m_pParams[1].nMethod = 1;
        doc.m_pParams[1].nBlockCount = 1;
        doc.m_pParams[1].fSpeed = 6.0f;
        doc.m_pParams[2].nMethod = 5;
        doc.m_pParams[2].nSweep = 0;
        doc.m_pParams[2].nBlockCount = 1;
        doc.m_arrGroupRects = {CDRect(5, 5, 15, 15), CDRect(20, 5, 30, 15)};
        // The pairs count from 1 while the rectangles are stored from 0. The first rectangle
        // therefore works with m_pParams[1], and the job shows its lines, at x 8, as pen 1.
        const std::vector<BlockGroupPair> pairs{{1, 1}, {2, 2}};
        SaveSource src = DocumentSaveSource(doc);
        // src keeps only the address, so pairs must outlive the call to SaveDocumentTo.
        src.pPairs = &pairs;
        QuietPrompts prompts;
        ASSERT_TRUE(SaveDocumentTo(doc, src, carve, SaveType::Project, prompts)) << prompts.m_strLastMessage;
    }
    const auto j = Job({"--data-dir", dir.File("data"), "job", carve, "--anchor", "1"});
    // Two pens and not three: the record at index 0, for the picture outside the groups, adds
    // none.
    ASSERT_EQ(j["pens"].size(), 2u);
    EXPECT_EQ(j["pens"][0]["pen"], 1);
    EXPECT_EQ(j["pens"][0]["kind"], 1);
    // The record's speed of 6.0 appears in the job as 100.0, so the job does not carry the stored
    // number unchanged.
    EXPECT_DOUBLE_EQ(j["pens"][0]["speedA"].get<double>(), 100.0);
    EXPECT_EQ(j["pens"][0]["paths"][0]["segs"][0], nlohmann::json::parse("[8.0, 9.0, 8.0, 11.0, 0, 0, 0]"));
    EXPECT_EQ(j["pens"][1]["pen"], 2);
    EXPECT_EQ(j["pens"][1]["kind"], 2);
    EXPECT_EQ(j["pens"][1]["paths"][0]["segs"].size(), 4u);
    // The last two numbers are the start and end values: 255 for this group, where the first
    // group's segment has 0.
    EXPECT_EQ(j["pens"][1]["paths"][0]["segs"][0], nlohmann::json::parse("[22.0, 8.0, 25.0, 8.0, 0, 255, 255]"));
    EXPECT_DOUBLE_EQ(j["header"]["width"].get<double>(), 40.0);

    const auto one = Job({"--data-dir", dir.File("data"), "job", carve, "--entry", "group:2"});
    // Choosing one group shortens the list but does not renumber it: group 2 is now at index 0 and
    // still carries pen 2.
    ASSERT_EQ(one["pens"].size(), 1u);
    EXPECT_EQ(one["pens"][0]["pen"], 2);
    // The project does have groups, so the message names the absent one, unlike the "no groups" of
    // a plot file.
    const CliRun missing = RunCli({"--data-dir", dir.File("data"), "job", carve, "--entry", "group:3"});
    EXPECT_EQ(missing.nStatus, 1);
    EXPECT_NE(missing.strErr.find("no group 3"), std::string::npos);
}

}  // namespace
