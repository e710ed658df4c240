// corvexa-cli and the laser fields: --set and params of power, minimum power, passes,
// air assist and power mode, and what they make of the program `gcode` prints.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "cli/run_cli.h"
#include "support/temp_dir.h"

namespace {

// Pen 1: a one-inch square; pen 2: a one-inch line right of it; pen 3: a one-inch line
// below it (1016 units per inch).
constexpr const char* kThreePens =
    "IN;SP1;PU0,0;PD1016,0,1016,1016,0,1016,0,0;PU;SP2;PU2032,0;PD3048,0;SP3;PU0,2032;PD1016,2032;SP0;";

// The machine.ini of an installation from before the work area: no [WorkArea], so the
// anchor stays the work origin and programs keep their bytes (machine-link.md, "The
// machine's frame").
constexpr const char* kProfileBeforeWorkArea = "[Ports]\nCOM1=sim\n[Machine]\nBaud=115200\n";

std::string DataDirBeforeWorkArea(const TempDir& dir) {
    std::filesystem::create_directories(dir.File("data"));
    dir.Write("data/machine.ini", kProfileBeforeWorkArea);
    return dir.File("data");
}

struct Fixture {
    TempDir dir;
    std::string data = DataDirBeforeWorkArea(dir);
    std::string plt = dir.Write("three.plt", kThreePens);

    CliRun Run(std::vector<std::string> args) const {
        args.insert(args.begin(), {"--data-dir", data});
        return RunCli(args);
    }
    // The program of the drawing with the sets given.
    std::string Gcode(const std::vector<std::string>& sets, const std::string& file = "") const {
        std::vector<std::string> args = {"gcode", file.empty() ? plt : file, "--anchor", "1"};
        for (const std::string& s : sets) args.insert(args.end(), {"--set", s});
        const CliRun run = Run(args);
        EXPECT_EQ(run.nStatus, 0) << run.strErr;
        return run.strOut;
    }
};

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

// The S words of the program in their order, each value once where it repeats.
std::vector<long> PowerSequence(const std::string& text) {
    std::vector<long> out;
    for (const std::string& l : Lines(text)) {
        const size_t s = l.find('S');
        if (s == std::string::npos || l[0] == '$') continue;
        const long v = std::stol(l.substr(s + 1));
        if (out.empty() || out.back() != v) out.push_back(v);
    }
    return out;
}

bool ReadFixture(const std::string& strPath, std::string& out) {
    std::ifstream in(strPath, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    out = s.str();
    return true;
}

bool PathExists(const std::string& strPath) { return std::ifstream(strPath).good(); }

size_t Count(const std::string& text, const std::string& line) {
    const auto lines = Lines(text);
    return static_cast<size_t>(std::count(lines.begin(), lines.end(), line));
}

}  // namespace

TEST(CliLaser, GcodeOfAThreePenDrawing) {
    Fixture f;
    const std::string plain = f.Gcode({});
    struct Case {
        const char* name;
        std::vector<std::string> sets;
        std::vector<long> powers;  // the S words in program order
    };
    const Case cases[] = {
        {"unset", {}, {1000}},
        {"power", {"pen:1.power=30", "pen:2.power=80"}, {300, 800, 1000}},
        {"power_with_fraction", {"pen:3.power=45.5"}, {1000, 455}},
        {"full_power_set", {"pen:1.power=100", "pen:2.passes=1", "pen:3.powerMode=0"}, {1000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text = f.Gcode(c.sets);
        EXPECT_EQ(PowerSequence(text), c.powers);
        if (c.powers.size() == 1) {
            EXPECT_EQ(text, plain) << "values that mean today's behaviour give today's program";
        }
    }

    // Three passes of pen 2: its line three times, the others once.
    const std::string passes = f.Gcode({"pen:2.passes=3"});
    EXPECT_EQ(Count(passes, "G1 X76.2"), 3u) << passes;  // at the power pen 1 left
    EXPECT_EQ(Count(passes, "G0 X50.8"), 3u);
    EXPECT_EQ(Count(passes, "G1 X25.4 F1200 S1000"), 1u);

    // Air assist wraps exactly pen 2's work.
    const std::string air = f.Gcode({"pen:2.airAssist=1"});
    const auto lines = Lines(air);
    const auto m8 = std::find(lines.begin(), lines.end(), "M8");
    const auto m9 = std::find(lines.begin(), lines.end(), "M9");
    ASSERT_NE(m8, lines.end());
    ASSERT_NE(m9, lines.end());
    EXPECT_EQ(Count(air, "M8"), 1u);
    EXPECT_EQ(Count(air, "M9"), 1u);
    EXPECT_EQ(*(m8 - 1), "M5") << "after pen 1";
    EXPECT_EQ(*(m8 + 1), "G0 X50.8") << "before pen 2's first move";
    EXPECT_EQ(*(m9 - 1), "M5");
    EXPECT_EQ(*(m9 - 2), "G1 X76.2") << "after pen 2's last move";
    EXPECT_EQ(*(m9 + 1), "G0 X0 Y0") << "before pen 3";

    // Constant power: M3 for pen 3 only.
    const std::string constant = f.Gcode({"pen:3.powerMode=1"});
    EXPECT_EQ(Count(constant, "M3"), 1u);
    EXPECT_EQ(Count(constant, "M4"), 2u);
    EXPECT_NE(constant.find("M3\nG1 X25.4"), std::string::npos) << constant;

    // Every line passes the rules of the machine: no exponent, nan or inf, at most 79 characters.
    for (const std::string& text : {passes, air, constant, f.Gcode({"pen:1.power=33.333", "pen:1.minPower=999"})}) {
        for (const std::string& l : Lines(text)) {
            EXPECT_LE(l.size(), 79u) << l;
            EXPECT_EQ(l.find_first_of("eEin"), std::string::npos) << l;
        }
        for (long s : PowerSequence(text)) EXPECT_TRUE(s >= 0 && s <= 1000) << s;
    }
}

TEST(CliLaser, PictureRasterRunsScaleWithTheWholePicturesPower) {
    Fixture f;
    const std::string picture = std::string(CORVEXA_FIXTURES) + "/bmp/rgb24.bmp";
    const std::string full = f.Gcode({"whole.method=5"}, picture);
    EXPECT_EQ(PowerSequence(full).size() > 1, true);
    const std::string scaled = f.Gcode({"whole.method=5", "whole.power=60", "whole.minPower=20", "whole.airAssist=1"},
                                       picture);
    std::vector<long> s = PowerSequence(scaled);
    std::sort(s.begin(), s.end());
    s.erase(std::unique(s.begin(), s.end()), s.end());
    EXPECT_EQ(s, (std::vector<long>{0, 600})) << "runs at the power, moves between them at 0";
    EXPECT_EQ(Count(scaled, "M8"), 1u);
    EXPECT_EQ(Count(scaled, "M9"), 1u);
    const std::string twice = f.Gcode({"whole.method=5", "whole.passes=2"}, picture);
    auto runs = [](const std::string& text) {
        const auto lines = Lines(text);
        return std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("G1", 0) == 0 || l[0] == 'X'; });
    };
    EXPECT_EQ(runs(twice), 2 * runs(full)) << "the runs twice";
}

TEST(CliLaser, BadValuesAreLimitedOrRefusedLikeEveryField) {
    Fixture f;
    struct Limited {
        const char* set;
        const char* stored;
    };
    for (const Limited& c : {Limited{"pen:1.power=150", "100.00"}, Limited{"pen:1.minPower=-1", "0.00"},
                             Limited{"pen:1.passes=0", "1"}, Limited{"pen:1.passes=1000000000", "100"},
                             Limited{"pen:1.powerMode=3", "1"}, Limited{"pen:1.passDepth=-2", "0.00"}}) {
        const CliRun run = f.Run({"gcode", f.plt, "--set", c.set});
        EXPECT_EQ(run.nStatus, 0) << run.strErr;
        EXPECT_EQ(run.strErr, std::string("corvexa-cli: note: --set ") + c.set + " is beyond the field's limits; stored " +
                                  c.stored + ".\n");
    }
    // The minimum power is limited to the pen's power.
    const CliRun above = f.Run({"gcode", f.plt, "--set", "pen:1.power=40", "--set", "pen:1.minPower=50"});
    EXPECT_NE(above.strErr.find("pen:1.minPower=50 is beyond the field's limits; stored 40.00."), std::string::npos)
        << above.strErr;
    struct Refused {
        const char* set;
        const char* message;
    };
    for (const Refused& c : {Refused{"pen:1.passes=1e9", "passes takes a whole number, not \"1e9\""},
                             Refused{"pen:1.power=nan", "power takes a finite number, not \"nan\""},
                             Refused{"pen:1.power=inf", "power takes a finite number"},
                             Refused{"pen:1.minPower=abc", "minPower takes a finite number"},
                             Refused{"pen:1.airAssist=on", "airAssist takes a whole number"},
                             Refused{"pen:1.powr=5", "there is no field \"powr\""}}) {
        const CliRun run = f.Run({"gcode", f.plt, "--set", c.set});
        EXPECT_EQ(run.nStatus, 2) << c.set;
        EXPECT_NE(run.strErr.find(c.message), std::string::npos) << run.strErr;
    }
}

TEST(CliLaser, ParamsSetKeepsTheFieldsInTheStoreBesideRegMsg) {
    Fixture f;
    ASSERT_EQ(f.Run({"params", "set", "pen:1.method=6"}).nStatus, 0);  // the default: the store as every set writes it
    const std::string reg = f.dir.Read("data/RegMsg");
    const CliRun set = f.Run({"params", "set", "pen:2.power=45", "pen:2.passes=2", "pen:3.airAssist=1"});
    ASSERT_EQ(set.nStatus, 0) << set.strErr;
    const auto shown = nlohmann::json::parse(set.strOut);
    EXPECT_EQ(shown[2]["power"], 45.0);
    EXPECT_EQ(shown[2]["passes"], 2);
    EXPECT_EQ(shown[3]["airAssist"], 1);
    EXPECT_FALSE(shown[1].contains("power")) << "fields never set are left out";
    EXPECT_TRUE(f.dir.Read("data/RegMsg") == reg) << "RegMsg keeps every byte";
    EXPECT_NE(f.dir.Read("data/RegMsgExtra.json").find("\"2\":{\"passes\":2,\"power\":45}"), std::string::npos);

    // The next job of a drawing takes them from the store.
    const std::string text = f.Gcode({});
    EXPECT_EQ(PowerSequence(text), (std::vector<long>{1000, 450, 1000}));
    EXPECT_EQ(Count(text, "M8"), 1u);
    const auto again = nlohmann::json::parse(f.Run({"params", "show"}).strOut);
    EXPECT_EQ(again[2]["power"], 45.0);

    // A damaged file: every field unset, with a note; reset unsets them.
    f.dir.Write("data/RegMsgExtra.json", "{broken");
    const CliRun damaged = f.Run({"params", "show"});
    EXPECT_EQ(damaged.nStatus, 0);
    EXPECT_NE(damaged.strErr.find("corvexa-cli: note: the extra fields are not JSON"), std::string::npos)
        << damaged.strErr;
    EXPECT_FALSE(nlohmann::json::parse(damaged.strOut)[2].contains("power"));
    ASSERT_EQ(f.Run({"params", "set", "pen:2.power=45"}).nStatus, 0);
    ASSERT_EQ(f.Run({"params", "reset"}).nStatus, 0);
    EXPECT_FALSE(nlohmann::json::parse(f.Run({"params", "show"}).strOut)[2].contains("power"));
}

TEST(CliLaser, JobListsTheLaserFieldsOfItsPensOnlyWhenSet) {
    Fixture f;
    const CliRun plain = f.Run({"job", f.plt});
    ASSERT_EQ(plain.nStatus, 0) << plain.strErr;
    EXPECT_FALSE(nlohmann::json::parse(plain.strOut).contains("laser"));
    const CliRun run = f.Run({"job", f.plt, "--set", "pen:2.power=45", "--set", "pen:2.passes=2"});
    ASSERT_EQ(run.nStatus, 0) << run.strErr;
    const auto j = nlohmann::json::parse(run.strOut);
    ASSERT_EQ(j["laser"].size(), j["pens"].size());
    EXPECT_EQ(j["pens"][1]["pen"], 2);
    EXPECT_EQ(j["laser"][1]["power"], 45.0);
    EXPECT_EQ(j["laser"][1]["passes"], 2);
    EXPECT_EQ(j["laser"][0]["power"], 100.0);
}

TEST(CliLaser, PictureProjectKeepsItsFields) {
    Fixture f;
    const std::string picture = std::string(CORVEXA_FIXTURES) + "/bmp/rgb24.bmp";
    const std::string out = f.dir.File("p.carve");
    ASSERT_EQ(f.Run({"save", picture, out, "--set", "whole.power=25", "--set", "whole.method=5"}).nStatus, 0);
    const auto doc = nlohmann::json::parse(f.Run({"open", out, "--params"}).strOut);
    EXPECT_EQ(doc["params"][0]["power"], 25.0);
    EXPECT_EQ(f.Gcode({}, out), f.Gcode({"whole.power=25", "whole.method=5"}, picture));
    EXPECT_NE(f.Gcode({}, out).find("S250"), std::string::npos);
}

// A store and projects written before records had extra fields (tests/fixtures/compat,
// made by corvexa-cli of that time) give the programs they gave then, byte for byte,
// and using them writes no file of extra fields.
TEST(CompatFixtures, OldStoreAndProjectsGiveTheirProgramsByteForByte) {
    TempDir dir;
    const std::string compat = std::string(CORVEXA_FIXTURES) + "/compat/";
    std::string reg;
    ASSERT_TRUE(ReadFixture(compat + "RegMsg", reg));
    ASSERT_EQ(reg.size(), 55000u);
    const std::string data = DataDirBeforeWorkArea(dir);
    dir.Write("data/RegMsg", reg);
    struct Case {
        std::vector<std::string> args;
        const char* expected;
    };
    const Case cases[] = {
        {{"gcode", compat + "drawing.carve", "--precision", "1016", "--anchor", "1"}, "drawing.nc"},
        {{"gcode", compat + "three.plt", "--precision", "1016", "--anchor", "1", "--order", "shortest"}, "three.nc"},
        {{"gcode", compat + "picture.carve", "--anchor", "1"}, "picture.nc"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"--data-dir", data};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const CliRun run = RunCli(args);
        ASSERT_EQ(run.nStatus, 0) << run.strErr;
        std::string expected;
        ASSERT_TRUE(ReadFixture(compat + c.expected, expected));
        EXPECT_TRUE(run.strOut == expected) << c.expected << ":\n" << run.strOut;
        EXPECT_EQ(run.strErr, "");
    }
    EXPECT_TRUE(dir.Read("data/RegMsg") == reg) << "the store keeps every byte";
    EXPECT_FALSE(PathExists(dir.File("data/RegMsgExtra.json")));
    const CliRun shown = RunCli({"--data-dir", data, "open", compat + "picture.carve", "--params"});
    ASSERT_EQ(shown.nStatus, 0);
    EXPECT_EQ(shown.strOut.find("\"power\""), std::string::npos);
}
