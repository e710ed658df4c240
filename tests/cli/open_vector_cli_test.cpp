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
