#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "cli/run_cli.h"
#include "support/temp_dir.h"

TEST(CliOpen, PlotFileWithPrecision) {
    TempDir dir;
    const std::string plt = dir.Write("a.plt", "IN;SP1;PU100,200;PD300,200,300,400;PU;SP0;");
    struct {
        std::vector<std::string> extra;
        double dUnits;
    } const kCases[] = {{{}, 1016}, {{"--precision", "1000"}, 1000}, {{"--precision", "1234"}, 1234}};
    for (const auto& c : kCases) {
        std::vector<std::string> args = {"--data-dir", dir.File("data"), "open", plt};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        const CliRun run = RunCli(args);
        ASSERT_EQ(run.nStatus, 0) << run.strErr;
        const auto j = nlohmann::json::parse(run.strOut);
        EXPECT_EQ(j["kind"], 1);
        EXPECT_EQ(j["unitsPerInch"], c.dUnits);
        EXPECT_EQ(j["width"], 200);
        ASSERT_EQ(j["pens"].size(), 1u);
        EXPECT_EQ(j["pens"][0]["paths"][0]["segs"].size(), 2u);
        EXPECT_EQ(j["penColors"].size(), 1u);
    }
    EXPECT_EQ(RunCli({"--data-dir", dir.File("data"), "open", plt, "--precision", "0"}).nStatus, 2);
}

TEST(CliOpen, UnreadableDrawingIsAnError) {
    TempDir dir;
    const CliRun run = RunCli({"--data-dir", dir.File("data"), "open", dir.Write("x.plt", "nothing here")});
    EXPECT_EQ(run.nStatus, 1);
    EXPECT_NE(run.strErr.find("x.plt"), std::string::npos);
}

TEST(CliOpen, DxfTextBecomesOutlines) {
    TempDir dir;
    const std::string dxf = std::string(CORVEXA_FIXTURES) + "/dxf/ezdxf-layers-text.dxf";
    const CliRun plain = RunCli({"--data-dir", dir.File("data"), "open", dxf});
    ASSERT_EQ(plain.nStatus, 0) << plain.strErr;
    EXPECT_EQ(nlohmann::json::parse(plain.strOut)["pens"].size(), 1u);
    const CliRun text = RunCli({"--data-dir", dir.File("data"), "open", dxf, "--dxf-text"});
    ASSERT_EQ(text.nStatus, 0) << text.strErr;
    const auto j = nlohmann::json::parse(text.strOut);
    ASSERT_EQ(j["pens"].size(), 2u);
    EXPECT_EQ(j["pens"][1]["pen"], 3);  // the text's colour 2
    EXPECT_GE(j["pens"][1]["paths"].size(), 2u);  // "H" and "i" at least
    EXPECT_EQ(j["unitsPerInch"], 1016);
}

TEST(CliOpen, SvgDrawingOpensSavesAndMakesAJob) {
    TempDir dir;
    const std::string svg = std::string(CORVEXA_FIXTURES) + "/svg/inkscape-layers.svg";
    const CliRun open = RunCli({"--data-dir", dir.File("data"), "open", svg});
    ASSERT_EQ(open.nStatus, 0) << open.strErr;
    const auto j = nlohmann::json::parse(open.strOut);
    EXPECT_EQ(j["kind"], 1);
    EXPECT_EQ(j["unitsPerInch"], 1016);
    // The cut layer's rounded rectangle spans x 10..110 and y 10..70 mm, the engrave
    // layer's curve reaches x 120; the engrave layer is blue.
    EXPECT_NEAR(j["width"].get<double>(), 110 * 40, 0.5);
    EXPECT_NEAR(j["height"].get<double>(), 60 * 40, 0.5);
    ASSERT_EQ(j["pens"].size(), 2u);
    EXPECT_EQ(j["pens"][0]["paths"].size(), 2u);
    EXPECT_EQ(j["pens"][1]["paths"].size(), 2u);
    EXPECT_EQ(j["penColors"][0]["color"], nlohmann::json::array({255, 0, 0}));
    EXPECT_EQ(j["penColors"][1]["color"], nlohmann::json::array({0, 0, 255}));

    // Saved as a plot file, it reads back with the same pens.
    const CliRun save = RunCli({"--data-dir", dir.File("data"), "save", svg, dir.File("plate.plt"), "--plt"});
    ASSERT_EQ(save.nStatus, 0) << save.strErr;
    const CliRun back = RunCli({"--data-dir", dir.File("data"), "open", dir.File("plate.plt"), "--precision", "1016"});
    ASSERT_EQ(back.nStatus, 0) << back.strErr;
    EXPECT_EQ(nlohmann::json::parse(back.strOut)["pens"].size(), 2u);

    // A job and its machine program.
    const CliRun job = RunCli({"--data-dir", dir.File("data"), "job", svg});
    ASSERT_EQ(job.nStatus, 0) << job.strErr;
    EXPECT_NEAR(nlohmann::json::parse(job.strOut)["header"]["width"].get<double>(), 110, 0.05);
    const CliRun gcode = RunCli({"--data-dir", dir.File("data"), "gcode", svg});
    ASSERT_EQ(gcode.nStatus, 0) << gcode.strErr;
    EXPECT_NE(gcode.strOut.find("G1"), std::string::npos);

    // A damaged file is one sentence on standard error.
    const CliRun bad = RunCli({"--data-dir", dir.File("data"), "open", dir.Write("bad.svg", "<svg><g></svg>")});
    EXPECT_EQ(bad.nStatus, 1);
    EXPECT_NE(bad.strErr.find("bad.svg"), std::string::npos);
    EXPECT_EQ(bad.strErr.find("qt.svg"), std::string::npos);
}
