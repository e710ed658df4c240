// corvexa-cli --set and params: engraving parameters from the command line.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "cli/run_cli.h"
#include "support/temp_dir.h"

namespace {

// Pen 1: a one-inch square (1016 units per inch).
constexpr const char* kSquare = "IN;SP1;PU0,0;PD1016,0,1016,1016,0,1016,0,0;PU;SP0;";
const std::string kPicture = std::string(CORVEXA_FIXTURES) + "/bmp/bw1.bmp";

struct Fixture {
    TempDir dir;
    std::string data = dir.File("data");
    std::string plt = dir.Write("square.plt", kSquare);

    CliRun Run(std::vector<std::string> args) const {
        args.insert(args.begin(), {"--data-dir", data});
        return RunCli(args);
    }
    nlohmann::json Json(const std::vector<std::string>& args) const {
        const CliRun run = Run(args);
        EXPECT_EQ(run.nStatus, 0) << run.strErr;
        return run.nStatus == 0 ? nlohmann::json::parse(run.strOut) : nlohmann::json();
    }
};

}  // namespace

TEST(CliParams, SetReachesTheJob) {
    Fixture f;
    // 0.6 metres per minute = 10 mm/s = F600.
    const CliRun run = f.Run({"gcode", f.plt, "--set", "pen:1.outlineSpeed=0.6"});
    ASSERT_EQ(run.nStatus, 0) << run.strErr;
    EXPECT_NE(run.strOut.find(" F600"), std::string::npos) << run.strOut;
    EXPECT_EQ(run.strErr, "");

    // The pen colour table and several fields at once.
    const auto doc = f.Json({"open", f.plt, "--params", "--set", "pen:1.color=#ff8000", "--set", "pen:1.name=Kerf",
                             "--set", "pen:1.depthMost=1.5", "--set", "pen:1.method=12"});
    EXPECT_EQ(doc["penColors"][0]["color"], nlohmann::json::array({255, 128, 0}));
    EXPECT_EQ(doc["penColors"][0]["name"], "Kerf");
    EXPECT_EQ(doc["params"][1]["depthMost"], 150);  // millimetres x 100
    EXPECT_EQ(doc["params"][1]["method"], 12);
}

TEST(CliParams, ValuesBeyondTheLimitsAreClampedWithANote) {
    Fixture f;
    struct Case {
        const char* pszSet;
        const char* pszKey;
        double dStored;
    };
    for (const Case& c : {Case{"whole.precision=5000", "precision", 2000}, Case{"whole.incline=9", "incline", 4.0},
                          Case{"group:3.repair=-1", "repair", -0.6}, Case{"whole.depthMost=150", "depthMost", 10000}}) {
        const CliRun run = f.Run({"open", kPicture, "--params", "--set", c.pszSet});
        ASSERT_EQ(run.nStatus, 0) << run.strErr;
        EXPECT_NE(run.strErr.find("note:"), std::string::npos) << c.pszSet;
        EXPECT_EQ(run.strErr.find('\n'), run.strErr.size() - 1) << "one line: " << run.strErr;
        const auto doc = nlohmann::json::parse(run.strOut);
        const int nRecord = std::string(c.pszSet).rfind("group:3", 0) == 0 ? 3 : 0;
        EXPECT_NEAR(doc["params"][nRecord][c.pszKey].get<double>(), c.dStored, 1e-6) << c.pszSet;
    }
}

TEST(CliParams, BadSetsAreBadArguments) {
    Fixture f;
    const std::string before = f.dir.Read("square.plt");
    for (const char* set : {"pen:999.method=6", "pen:1.method=7", "pen:1", "pen:1.speed", "pen:1.nosuch=1", "pen:x.speed=1",
                            "group:0.method=4", "group:256.method=4", "whole.method=1", "pen:1.speed=abc", "pen:1.speed=",
                            "pen:1.speed=1e309", "pen:1.speed=nan", "pen:1.speed=inf", "pen:1.sweep=1.5",
                            "pen:1.color=red", "pen:1.color=#12345", "pen:1.color=#gg0000", "pen:1.order=-1"}) {
        const CliRun run = f.Run({"gcode", f.plt, "--set", set});
        EXPECT_EQ(run.nStatus, 2) << set;
        EXPECT_EQ(run.strOut, "") << set;
        EXPECT_NE(run.strErr.find(set), std::string::npos) << "the sentence names the set: " << run.strErr;
    }
    const CliRun longName = f.Run({"open", f.plt, "--set", "pen:1.name=" + std::string(255, 'n')});
    EXPECT_EQ(longName.nStatus, 2);
    EXPECT_EQ(f.Run({"open", f.plt, "--set", "pen:1.name=" + std::string(254, 'n')}).nStatus, 0);
    EXPECT_EQ(f.dir.Read("square.plt"), before);
}

TEST(CliParams, MethodZeroLeavesNothingToOutput) {
    Fixture f;
    const CliRun run = f.Run({"gcode", f.plt, "--set", "pen:1.method=0"});
    EXPECT_EQ(run.nStatus, 1) << run.strOut;
    EXPECT_NE(run.strErr, "");
}

TEST(CliParams, StoreSetShowAndReset) {
    Fixture f;
    const auto store = f.Json({"params", "set", "pen:1.outlineSpeed=2.5", "pen:2.color=#00ff00", "pen:3.precision=5000"});
    ASSERT_EQ(store.size(), 457u);
    EXPECT_DOUBLE_EQ(store[1]["outlineSpeed"].get<double>(), 2.5);
    EXPECT_EQ(store[3]["precision"], 2000);
    for (int i : {0, 1, 3, 456}) EXPECT_EQ(store[i]["no"], i);  // each record's own number
    // A drawing opened afterwards takes the store's records, as the window does.
    const auto doc = f.Json({"open", f.plt, "--params"});
    EXPECT_DOUBLE_EQ(doc["params"][1]["outlineSpeed"].get<double>(), 2.5);
    EXPECT_EQ(f.Json({"params", "show"}), store);
    EXPECT_EQ(f.Json({"params", "show", f.plt})[1]["outlineSpeed"], 2.5);

    // What the store cannot keep is refused, and the store stays as it was.
    for (const char* set : {"whole.method=1", "group:1.method=4", "pen:9.color=#000000", "pen:1.order=1", "pen:0.speed=1"}) {
        const CliRun run = f.Run({"params", "set", set});
        EXPECT_EQ(run.nStatus, 2) << set;
        // The sentence names the field as it was typed: there is no --set here.
        EXPECT_EQ(run.strErr.rfind("corvexa-cli: " + std::string(set) + ": ", 0), 0u) << run.strErr;
    }
    EXPECT_EQ(f.Run({"gcode", f.plt, "--set", "pen:1.power=x"}).strErr.rfind("corvexa-cli: --set pen:1.power=x: ", 0), 0u);
    EXPECT_EQ(f.Json({"params", "show"}), store);

    const auto reset = f.Json({"params", "reset"});
    EXPECT_DOUBLE_EQ(reset[1]["outlineSpeed"].get<double>(), 0.0);
    EXPECT_EQ(reset[3]["precision"], 1000);
    EXPECT_EQ(reset[3]["method"], 6);
}

TEST(CliParams, PictureProjectKeepsItsSets) {
    Fixture f;
    const std::string project = f.dir.File("picture.carve");
    const CliRun save = f.Run({"save", kPicture, project, "--set", "group:1.method=4", "--set", "whole.precision=500"});
    ASSERT_EQ(save.nStatus, 0) << save.strErr;
    const auto doc = f.Json({"open", project, "--params"});
    EXPECT_EQ(doc["params"][1]["method"], 4);
    EXPECT_EQ(doc["params"][0]["precision"], 500);
}
