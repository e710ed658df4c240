// Projects keep their parameters: a vector project opens with its trailer's records and
// pen colours, a damaged trailer is named and ignored, and saving then reopening any
// project gives the same job.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "cli/run_cli.h"
#include "engine/util/file_io.h"
#include "engine/util/little_endian.h"
#include "support/temp_dir.h"

namespace {

// Pen 1: an open line; pen 2: a closed square; pen 3: a closed triangle (1016 units per inch).
constexpr const char* kDrawing =
    "IN;SP1;PU0,0;PD2032,0;SP2;PU0,500;PD1016,500,1016,1516,0,1516,0,500;SP3;PU1500,500;PD2500,500,2000,1500,"
    "1500,500;PU;SP0;";
const std::string kPicture = std::string(CORVEXA_FIXTURES) + "/bmp/bw1.bmp";
// Written by the project writer of the release before projects were read back: pen 1
// outline speed 0.5, "Cut" in red; pen 2 method 9, carve speed 1.5, "Fill" in green.
const std::string kOldProject = std::string(CORVEXA_FIXTURES) + "/plt/project-main.carve";

// Every kind of field of the pen records, and the colour table's colours, names and orders.
const std::vector<std::string> kPenSets = {
    "pen:1.method=6",         "pen:1.outlineSpeed=0.75", "pen:1.depthMost=1.25", "pen:1.depthLeast=0.5",
    "pen:1.repair=0.1",       "pen:1.incline=0.3",       "pen:1.speed=2.5",      "pen:1.color=#ff0000",
    "pen:1.name=Kerf",        "pen:2.method=9",          "pen:2.carveSpeed=1.5", "pen:2.sweep=2",
    "pen:2.precision=254",    "pen:2.color=#00ff00",     "pen:2.name=Fill",      "pen:2.order=3",
    "pen:3.method=12",        "pen:3.hitPoint=1",        "pen:3.hitTime=40",     "pen:3.hitRange=0.4",
    "pen:3.outlineSpeed=0.3", "pen:3.carveSpeed=0.9",    "pen:3.name=Both",
    // The fields kept beside the records travel in the project's extension block.
    "pen:1.power=55.5",       "pen:1.minPower=10",       "pen:1.passes=2",       "pen:1.passDepth=0.25",
    "pen:2.airAssist=1",      "pen:3.powerMode=1",
};
const std::vector<std::string> kPictureSets = {
    "whole.method=4",    "whole.sweep=1",       "whole.precision=300", "whole.speed=1.5",  "whole.incline=0.4",
    "whole.depthMost=2", "whole.depthLeast=0.5", "whole.repair=0.05",  "whole.hitPoint=1", "whole.hitTime=12",
    "whole.hitRange=0.2",      "whole.power=42",      "whole.passes=3",
};

struct Fixture {
    TempDir dir;
    std::string plt = dir.Write("drawing.plt", kDrawing);

    // Runs in data folder strData (made fresh by its first run).
    CliRun Run(const std::string& strData, std::vector<std::string> args) const {
        args.insert(args.begin(), {"--data-dir", dir.File(strData)});
        return RunCli(args);
    }
    std::string Ok(const std::string& strData, const std::vector<std::string>& args) const {
        const CliRun run = Run(strData, args);
        EXPECT_EQ(run.nStatus, 0) << run.strErr;
        EXPECT_EQ(run.strErr, "");
        return run.strOut;
    }
};

std::vector<std::string> WithSets(std::vector<std::string> args, const std::vector<std::string>& sets) {
    for (const std::string& s : sets) args.insert(args.end(), {"--set", s});
    return args;
}

}  // namespace

TEST(CliProject, SavingThenReopeningGivesTheSameJobByteForByte) {
    struct Case {
        const char* what;
        bool bPicture;
    };
    for (const Case& c : {Case{"vector", false}, Case{"picture", true}}) {
        SCOPED_TRACE(c.what);
        Fixture f;
        const std::string src = c.bPicture ? kPicture : f.plt;
        const std::vector<std::string>& sets = c.bPicture ? kPictureSets : kPenSets;
        const std::string p1 = f.dir.File("p1.carve"), p2 = f.dir.File("p2.carve");
        f.Ok("a", WithSets({"save", src, p1}, sets));

        // In another data folder, whose store has only the defaults.
        const std::string plain = f.Ok("b", {"gcode", src});
        const std::string withSets = f.Ok("b", WithSets({"gcode", src}, sets));
        const std::string job1 = f.Ok("b", {"gcode", p1});
        EXPECT_NE(withSets, plain) << "the sets change the job";
        EXPECT_FALSE(job1.empty());
        EXPECT_EQ(job1, withSets) << "the project gives the job its parameters gave";
        f.Ok("b", {"save", p1, p2});
        // A picture read from a 1-bit file pads its rows with 0, one read back with 255.
        if (!c.bPicture) {
            EXPECT_TRUE(f.dir.Read("p2.carve") == f.dir.Read("p1.carve")) << "the same project, byte for byte";
        }
        f.Ok("b", {"save", p2, f.dir.File("p3.carve")});
        EXPECT_TRUE(f.dir.Read("p3.carve") == f.dir.Read("p2.carve")) << "the same project, byte for byte";
        EXPECT_EQ(f.Ok("b", {"gcode", p2}), job1);
        EXPECT_EQ(f.Ok("b", {"job", p2}), f.Ok("b", {"job", p1}));
    }
}

TEST(CliProject, VectorProjectOpensWithItsColoursNamesAndOrdersAndLeavesTheStore) {
    Fixture f;
    const std::string p1 = f.dir.File("p1.carve");
    f.Ok("a", WithSets({"save", f.plt, p1}, kPenSets));
    const std::string storeBefore = f.Ok("b", {"params", "show"});
    const auto doc = nlohmann::json::parse(f.Ok("b", {"open", p1, "--params"}));
    ASSERT_EQ(doc["penColors"].size(), 3u);
    EXPECT_EQ(doc["penColors"][0]["name"], "Kerf");
    EXPECT_EQ(doc["penColors"][0]["color"], nlohmann::json::array({255, 0, 0}));
    EXPECT_EQ(doc["penColors"][1]["name"], "Fill");
    EXPECT_EQ(doc["penColors"][1]["order"], 3);
    EXPECT_EQ(doc["penColors"][2]["name"], "Both");
    EXPECT_EQ(doc["params"][1]["outlineSpeed"], 0.75);
    EXPECT_EQ(doc["params"][2]["sweep"], 2);
    EXPECT_EQ(doc["params"][3]["hitTime"], 40.0);
    EXPECT_EQ(f.Ok("b", {"params", "show"}), storeBefore) << "opening a project does not change the store";
}

TEST(CliProject, AProjectWrittenBeforeOpensWithItsParameters) {
    Fixture f;
    const auto doc = nlohmann::json::parse(f.Ok("a", {"open", kOldProject, "--params"}));
    EXPECT_EQ(doc["kind"], 1);
    ASSERT_EQ(doc["penColors"].size(), 2u);
    EXPECT_EQ(doc["penColors"][0]["name"], "Cut");
    EXPECT_EQ(doc["penColors"][1]["color"], nlohmann::json::array({0, 255, 0}));
    EXPECT_EQ(doc["params"][1]["outlineSpeed"], 0.5);
    EXPECT_EQ(doc["params"][2]["method"], 9);
    EXPECT_EQ(doc["params"][2]["carveSpeed"], 1.5);
}

TEST(CliProject, ADamagedTrailerIsNamedAndTheDrawingOpensAsBefore) {
    Fixture f;
    std::string good;
    ASSERT_TRUE(ReadWholeFile(kOldProject, good));
    const auto at = [](std::string& b, size_t i) { return reinterpret_cast<uint8_t*>(b.data()) + i; };
    std::vector<std::pair<const char*, std::string>> damaged;
    std::string b = good;
    PutU32(at(b, b.size() - 4), 0xFFFFFF00u);
    damaged.emplace_back("offset outside the file", b);
    b = good;
    PutU32(at(b, b.size() - 8), 100000000u);
    damaged.emplace_back("count too large", b);
    b = good;
    b.erase(b.size() - 100, 50);
    damaged.emplace_back("cut in the middle", b);

    const auto old = nlohmann::json::parse(f.Ok("a", {"open", kOldProject}));
    for (const auto& [what, bytes] : damaged) {
        SCOPED_TRACE(what);
        const std::string file = f.dir.Write("damaged.carve", bytes);
        const CliRun run = f.Run("a", {"open", file, "--params"});
        ASSERT_EQ(run.nStatus, 0) << run.strErr;
        EXPECT_NE(run.strErr.find("corvexa-cli: note: "), std::string::npos) << run.strErr;
        const auto doc = nlohmann::json::parse(run.strOut);
        EXPECT_EQ(doc["params"][1]["outlineSpeed"], 0.0) << "the store's records";
        EXPECT_EQ(doc["pens"], old["pens"]) << "the same drawing";
    }
}

// A project of a drawing whose units the operator did not answer (SVG, DXF, stitch
// files, a reduced plot drawing) keeps the units of its plot text: opened again it
// gives the drawing's own job whatever precision a plot file would be read in; the
// project of a plot file is read in the precision it is given, as before.
TEST(CliProject, AProjectKeepsTheUnitsNoOneAnsweredAndGivesTheDrawingsJob) {
    Fixture f;
    // A plot drawing so large that opening reduces it: its units are no longer 1000.
    const std::string large = f.dir.Write("large.plt", "IN;SP1;PU0,0;PD16000,0,16000,16000,0,16000,0,0;SP0;");
    for (const std::string& src : {std::string(CORVEXA_FIXTURES) + "/svg/two_colors.svg",
                                   std::string(CORVEXA_FIXTURES) + "/dxf/ezdxf-shapes.dxf",
                                   std::string(CORVEXA_FIXTURES) + "/stitch/two-colours.dsb", large}) {
        SCOPED_TRACE(src);
        const std::string p1 = f.dir.File("logo.carve");
        f.Ok("a", {"save", src, p1, "--precision", "1000"});
        const std::string job = f.Ok("a", {"gcode", src, "--precision", "1000"});
        EXPECT_EQ(f.Ok("a", {"gcode", p1, "--precision", "1000"}), job);
        EXPECT_EQ(f.Ok("a", {"gcode", p1, "--precision", "1016"}), job);
    }
    const std::string p2 = f.dir.File("plot.carve");
    f.Ok("a", {"save", f.plt, p2, "--precision", "1016"});
    EXPECT_NE(f.Ok("a", {"gcode", p2, "--precision", "1000"}), f.Ok("a", {"gcode", p2, "--precision", "1016"}));
}
