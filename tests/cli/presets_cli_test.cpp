// corvexa-cli presets and --preset: the material library from the command line.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "cli/run_cli.h"
#include "support/temp_dir.h"

namespace {

// Pen 1: an open line; pen 2: a closed square (1016 units per inch).
constexpr const char* kDrawing = "IN;SP1;PU0,0;PD2032,0;SP2;PU0,500;PD1016,500,1016,1516,0,1516,0,500;SP0;";

struct Fixture {
    TempDir dir;
    std::string plt = dir.Write("drawing.plt", kDrawing);

    CliRun Run(const std::string& strData, std::vector<std::string> args) const {
        args.insert(args.begin(), {"--data-dir", dir.File(strData)});
        return RunCli(args);
    }
    std::string Ok(const std::string& strData, const std::vector<std::string>& args) const {
        const CliRun run = Run(strData, args);
        EXPECT_EQ(run.nStatus, 0) << run.strErr;
        return run.strOut;
    }
    nlohmann::json Json(const std::string& strData, const std::vector<std::string>& args) const {
        const std::string out = Ok(strData, args);
        return out.empty() ? nlohmann::json() : nlohmann::json::parse(out);
    }
};

}  // namespace

TEST(CliPresets, ListSaveShowRenameDelete) {
    Fixture f;
    EXPECT_EQ(f.Json("a", {"presets", "list"}), nlohmann::json::array());
    const auto saved = f.Json("a", {"presets", "save", "Birch 3mm cut", "power=60", "outlineSpeed=0.6", "passes=2"});
    EXPECT_EQ(saved["name"], "Birch 3mm cut");
    EXPECT_EQ(saved["fields"]["power"], 60);
    EXPECT_EQ(saved["fields"]["outlineSpeed"], 0.6);
    EXPECT_EQ(saved["fields"]["passes"], 2);
    EXPECT_EQ(f.Run("a", {"presets", "save", "Birch 3mm cut", "power=50"}).nStatus, 1) << "taken";
    EXPECT_EQ(f.Json("a", {"presets", "save", "Birch 3mm cut", "power=50", "--replace"})["fields"]["power"], 50);
    f.Ok("a", {"presets", "save", "Acrylic 3mm", "method=6", "outlineSpeed=0.2"});
    EXPECT_EQ(f.Json("a", {"presets", "list"}).size(), 2u);
    EXPECT_EQ(f.Json("a", {"presets", "rename", "Acrylic 3mm", "Acrylic 3 mm"})["name"], "Acrylic 3 mm");
    EXPECT_EQ(f.Json("a", {"presets", "show", "Acrylic 3 mm"})["fields"]["outlineSpeed"], 0.2);
    EXPECT_EQ(f.Run("a", {"presets", "show", "Acrylic 3mm"}).nStatus, 1);
    f.Ok("a", {"presets", "delete", "Acrylic 3 mm"});
    EXPECT_EQ(f.Json("a", {"presets", "list"}).size(), 1u);
    EXPECT_EQ(f.Run("a", {"presets", "delete", "Acrylic 3 mm"}).nStatus, 1);
}

TEST(CliPresets, BadNamesAndFieldsAreRefusedWithASentence) {
    Fixture f;
    struct Case {
        std::vector<std::string> args;
        int nStatus;
    };
    const Case cases[] = {
        {{"presets", "save", "", "power=1"}, 2},
        {{"presets", "save", std::string(10000, 'n'), "power=1"}, 2},
        {{"presets", "save", "wood/cut", "power=1"}, 2},
        {{"presets", "save", "x", "colour=1"}, 2},
        {{"presets", "save", "x", "power=abc"}, 2},
        {{"presets", "save", "x", "method=77"}, 2},
        {{"presets", "rename", "x", "a/b"}, 2},
        {{"gcode", f.plt, "--preset", "missing", "--preset-to", "pen:1"}, 1},
        {{"gcode", f.plt, "--preset", "x"}, 2},
        {{"gcode", f.plt, "--preset-to", "pen:1"}, 2},
        {{"gcode", f.plt, "--preset", "x", "--preset-to", "pens:1"}, 2},
        {{"gcode", f.plt, "--preset", "x", "--preset-to", "group:300"}, 2},
    };
    for (const Case& c : cases) {
        const CliRun run = f.Run("a", c.args);
        EXPECT_EQ(run.nStatus, c.nStatus) << testing::PrintToString(c.args) << run.strErr;
        EXPECT_EQ(std::count(run.strErr.begin(), run.strErr.end(), '\n'), 1) << run.strErr;
    }
    EXPECT_EQ(f.Json("a", {"presets", "list"}), nlohmann::json::array()) << "nothing was saved";
    f.Ok("a", {"presets", "save", "x", "power=1"});
    EXPECT_EQ(f.Run("a", {"gcode", f.plt, "--preset", "x", "--preset-to", "pen:7"}).nStatus, 2) << "no pen 7";
    EXPECT_EQ(f.Run("a", {"gcode", f.plt, "--preset", "x", "--preset-to", "whole"}).nStatus, 2) << "a drawing";
}

TEST(CliPresets, APresetGivesTheJobItsFieldsGiveAndTravelsByExport) {
    Fixture f;
    f.Ok("a", {"presets", "save", "Cut", "method=6", "outlineSpeed=0.6", "depthMost=1.5"});
    f.Ok("a", {"presets", "save", "Power", "power=60", "passes=2"});
    const std::string viaSet =
        f.Ok("a", {"gcode", f.plt, "--set", "pen:1.method=6", "--set", "pen:1.outlineSpeed=0.6", "--set",
                   "pen:1.depthMost=1.5", "--set", "pen:2.method=6", "--set", "pen:2.outlineSpeed=0.6", "--set",
                   "pen:2.depthMost=1.5"});
    const std::string viaPreset = f.Ok("a", {"gcode", f.plt, "--preset", "Cut", "--preset-to", "pen:1,2"});
    EXPECT_EQ(viaPreset, viaSet);
    const std::string plain = f.Ok("a", {"gcode", f.plt});
    const std::string powered = f.Ok("a", {"gcode", f.plt, "--preset", "Power", "--preset-to", "pen:1"});
    EXPECT_NE(powered, plain) << "power and passes reach the program";

    // Exported, then imported into an empty data folder: the same jobs.
    const std::string shared = f.dir.File("shared.json");
    EXPECT_EQ(f.Json("a", {"presets", "export", shared})["presets"], 2);
    EXPECT_EQ(f.Json("b", {"presets", "import", shared})["added"], 2);
    EXPECT_EQ(f.Json("b", {"presets", "list"}), f.Json("a", {"presets", "list"}));
    EXPECT_EQ(f.Ok("b", {"gcode", f.plt, "--preset", "Cut", "--preset-to", "pen:1,2"}), viaPreset);
    EXPECT_EQ(f.Ok("b", {"gcode", f.plt, "--preset", "Power", "--preset-to", "pen:1"}), powered);
    EXPECT_EQ(f.Ok("b", {"job", f.plt, "--preset", "Power", "--preset-to", "pen:1"}),
              f.Ok("a", {"job", f.plt, "--preset", "Power", "--preset-to", "pen:1"}));
}

TEST(CliPresets, ADamagedLibraryIsNamedAndKept) {
    Fixture f;
    f.Ok("a", {"presets", "list"});
    f.dir.Write("a/presets.json", "{\"format\": \"corvexa-presets\", \"presets\": [{\"name\": \"cut");
    const CliRun run = f.Run("a", {"presets", "list"});
    EXPECT_EQ(run.nStatus, 0);
    EXPECT_NE(run.strErr.find("note: "), std::string::npos) << run.strErr;
    f.Ok("a", {"presets", "save", "new", "power=5"});
    EXPECT_EQ(f.dir.Read("a/presets.json.damaged"), "{\"format\": \"corvexa-presets\", \"presets\": [{\"name\": \"cut");
}
