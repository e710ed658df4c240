// corvexa-cli with values at and beyond their limits, and with a parameter store that
// cannot be read: every program it makes runs on the controller, and every damage is
// said once, naming what was damaged.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "cli/run_cli.h"
#include "link/program_check.h"
#include "support/temp_dir.h"

namespace {

constexpr char kPlot[] = "IN;SP1;PU0,0;PD1016,0,1016,1016,0,1016,0,0;PU;SP2;PU2032,0;PD3048,0;SP0;";

// The first line of program the controller would not run, "" when every line runs.
std::string BadLine(const std::string& program) {
    std::istringstream in(program);
    int no = 0;
    for (std::string line; std::getline(in, line);) {
        ++no;
        const std::string why = dravikon::CheckGrblLine(line);
        if (!why.empty()) return "line " + std::to_string(no) + " \"" + line + "\" " + why;
        if (line.find_first_of("eEnN") != std::string::npos) return "line " + std::to_string(no) + " \"" + line + "\"";
    }
    return "";
}

// Every drawing and picture of the fixtures a job can be built from quickly.
std::vector<std::string> FixtureFiles() {
    std::vector<std::string> out;
    for (const char* folder : {"plt", "svg", "stitch", "bmp", "dxf"}) {
        for (const auto& e : std::filesystem::directory_iterator(std::string(CORVEXA_FIXTURES) + "/" + folder)) {
            const std::string name = e.path().filename().string();
            if (name.find(".sh") != std::string::npos || name.rfind("slow-", 0) == 0 || name == "long-line.dxf") continue;
            out.push_back(e.path().string());
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace

// Every field at its limits and far beyond them, on every fixture: each program the
// link writes runs on the controller (no F0, no line over 79 characters, no exponent,
// nan or inf), and the values beyond the limits are noted.
TEST(CliChecks, EveryFixtureWithEveryFieldAtItsLimitsMakesARunnableProgram) {
    struct Extreme {
        const char* name;
        std::vector<std::string> fields;  // FIELD=VALUE for every pen record and the picture's records
    };
    const Extreme extremes[] = {
        {"small", {"method=12", "outlineSpeed=1e-7", "carveSpeed=1e-7", "hitPoint=1", "hitTime=-5", "hitRange=1e-9",
                   "precision=65535", "repair=50", "depthMost=1e9", "depthLeast=-3", "incline=-1", "power=-5",
                   "minPower=-5", "passes=0", "passDepth=-1", "airAssist=0", "powerMode=-3"}},
        {"large", {"method=12", "outlineSpeed=2e37", "carveSpeed=1e10", "hitPoint=1", "hitTime=1e38", "hitRange=1e30",
                   "precision=1", "repair=-50", "depthMost=150", "depthLeast=0.01", "incline=1e30", "power=1e30",
                   "minPower=1e30", "passes=1000000000", "passDepth=1e30", "airAssist=7", "powerMode=9"}},
    };
    const std::vector<std::string> files = FixtureFiles();
    ASSERT_GT(files.size(), 20u);
    for (const Extreme& x : extremes) {
        TempDir dir;
        const std::string data = dir.File("data");
        // The store: pens 1..40 with the fields (the records drawings open with).
        std::vector<std::string> store = {"--data-dir", data, "params", "set"};
        for (int pen = 1; pen <= 40; ++pen)
            for (const std::string& f : x.fields) store.push_back("pen:" + std::to_string(pen) + "." + f);
        const CliRun set = RunCli(store);
        ASSERT_EQ(set.nStatus, 0) << set.strErr;
        EXPECT_NE(set.strErr.find("note:"), std::string::npos);
        for (const std::string& file : files) {
            SCOPED_TRACE(x.name + std::string(" ") + file);
            std::vector<std::string> args = {"--data-dir", data, "gcode", file};
            const bool picture = file.find("/bmp/") != std::string::npos;
            if (picture) {
                for (const std::string& f : x.fields) {
                    if (f.rfind("method=", 0) == 0 || f.rfind("outlineSpeed=", 0) == 0 || f.rfind("carveSpeed=", 0) == 0)
                        continue;
                    args.insert(args.end(), {"--set", "whole." + f});
                }
                args.insert(args.end(), {"--set", "whole.method=5", "--set", std::string("whole.speed=") +
                                                                                 (x.name[0] == 's' ? "1e-7" : "1e30")});
            }
            const CliRun run = RunCli(args);
            if (run.nStatus != 0) {
                // Nothing to output, and a damaged fixture, are the only refusals here.
                EXPECT_TRUE(run.strErr.find("nothing to output") != std::string::npos ||
                            run.strErr.find("Cannot open") != std::string::npos)
                    << run.strErr;
                continue;
            }
            EXPECT_EQ(BadLine(run.strOut), "");
            EXPECT_EQ(run.strOut.find(" F0\n"), std::string::npos);
        }
    }
}

// A speed that would round to F0 is stored as the slowest speed with a note, and the
// program has no F0: from --set, and from params set.
TEST(CliChecks, ASpeedRoundingToZeroIsNeverF0) {
    TempDir dir;
    const std::string data = dir.File("data");
    const std::string plot = dir.Write("a.plt", kPlot);
    const CliRun direct = RunCli({"--data-dir", data, "gcode", plot, "--set", "pen:1.outlineSpeed=1e-7"});
    ASSERT_EQ(direct.nStatus, 0) << direct.strErr;
    EXPECT_NE(direct.strErr.find("note: --set pen:1.outlineSpeed=1e-7 is beyond the field's limits; stored 0.001."),
              std::string::npos)
        << direct.strErr;
    EXPECT_NE(direct.strOut.find(" F1 S1000\n"), std::string::npos) << direct.strOut;  // F1, the slowest speed
    EXPECT_EQ(BadLine(direct.strOut), "");

    const CliRun store = RunCli({"--data-dir", data, "params", "set", "pen:1.outlineSpeed=1e-7", "pen:1.hitTime=1e38"});
    ASSERT_EQ(store.nStatus, 0) << store.strErr;
    const auto records = nlohmann::json::parse(store.strOut);
    EXPECT_NEAR(records[1]["outlineSpeed"].get<double>(), 0.001, 1e-9);
    EXPECT_EQ(records[1]["hitTime"], 60000.0);
    EXPECT_EQ(std::count(store.strErr.begin(), store.strErr.end(), '\n'), 2) << store.strErr;
}

// A store that is a folder, a link to nothing or a link loop: the drawing opens with
// the documented defaults and one note naming the store; params set says what is wrong
// in words.
TEST(CliChecks, AnUnreadableStoreGivesTheDefaultsWithOneNote) {
    enum class Damage { kFolder, kDangling, kLoop };
    for (const Damage damage : {Damage::kFolder, Damage::kDangling, Damage::kLoop}) {
        SCOPED_TRACE(static_cast<int>(damage));
        TempDir dir;
        const std::string data = dir.File("data");
        const std::string plot = dir.Write("a.plt", kPlot);
        ASSERT_EQ(RunCli({"--data-dir", data, "version"}).nStatus, 0);
        const std::string store = data + "/RegMsg";
        std::filesystem::remove(store);
        switch (damage) {
            case Damage::kFolder: std::filesystem::create_directory(store); break;
            case Damage::kDangling: ASSERT_EQ(::symlink((data + "/nowhere").c_str(), store.c_str()), 0); break;
            case Damage::kLoop: ASSERT_EQ(::symlink(store.c_str(), store.c_str()), 0); break;
        }
        const CliRun show = RunCli({"--data-dir", data, "params", "show"});
        ASSERT_EQ(show.nStatus, 0) << show.strErr;
        const auto records = nlohmann::json::parse(show.strOut);
        EXPECT_EQ(records[1]["method"], 6);
        EXPECT_EQ(records[1]["sweep"], 1);
        EXPECT_EQ(records[1]["precision"], 1000);
        EXPECT_EQ(std::count(show.strErr.begin(), show.strErr.end(), '\n'), 1) << show.strErr;
        EXPECT_NE(show.strErr.find("note: "), std::string::npos) << show.strErr;
        EXPECT_NE(show.strErr.find(store), std::string::npos) << show.strErr;

        // A drawing opens with the defaults and makes a program, with the note.
        const CliRun gcode = RunCli({"--data-dir", data, "gcode", plot});
        ASSERT_EQ(gcode.nStatus, 0) << gcode.strErr;
        EXPECT_NE(gcode.strErr.find(store), std::string::npos) << gcode.strErr;
        EXPECT_NE(gcode.strOut.find("G1"), std::string::npos);

        const CliRun set = RunCli({"--data-dir", data, "params", "set", "pen:1.outlineSpeed=2"});
        EXPECT_EQ(set.nStatus, 1);
        EXPECT_NE(set.strErr.find("Cannot write the parameter store \"" + store + "\": "), std::string::npos) << set.strErr;
        EXPECT_EQ(set.strErr.find("Invalid argument"), std::string::npos) << set.strErr;
    }
}

// Pen names with line breaks or control characters are refused like other bad names.
TEST(CliChecks, PenNamesWithControlCharactersAreRefused) {
    TempDir dir;
    const std::string data = dir.File("data");
    const std::string plot = dir.Write("a.plt", kPlot);
    for (const std::string& name : std::vector<std::string>{"a\nb", "a\rb", std::string("a\x01") + "b", "tab\there", "del\x7f"}) {
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{"--data-dir", data, "open", plot, "--set", "pen:1.name=" + name},
              std::vector<std::string>{"--data-dir", data, "params", "set", "pen:1.name=" + name}}) {
            const CliRun run = RunCli(args);
            EXPECT_EQ(run.nStatus, 2) << name;
            EXPECT_NE(run.strErr.find("control characters"), std::string::npos) << run.strErr;
        }
    }
    EXPECT_EQ(RunCli({"--data-dir", data, "open", plot, "--set", "pen:1.name=Kerf 2 \xE5\x88\x80"}).nStatus, 0);
}

// Projects cut short open what is whole, with a note naming what was missing, or are
// refused when nothing whole is left; a whole project opens without a note.
TEST(CliChecks, ProjectsCutShortOpenWhatIsSoundWithANote) {
    TempDir dir;
    const std::string data = dir.File("data");
    const std::string picture = std::string(CORVEXA_FIXTURES) + "/project/picture-cut-short.carve";
    const CliRun cut = RunCli({"--data-dir", data, "open", picture, "--params"});
    ASSERT_EQ(cut.nStatus, 0) << cut.strErr;
    const auto doc = nlohmann::json::parse(cut.strOut);
    EXPECT_EQ(doc["params"][0]["method"], 5);      // the project's own, not a fresh picture's 1
    EXPECT_EQ(doc["params"][1]["precision"], 300);  // the group's own
    EXPECT_EQ(std::count(cut.strErr.begin(), cut.strErr.end(), '\n'), 1) << cut.strErr;
    EXPECT_NE(cut.strErr.find("note: "), std::string::npos);

    // A picture project saved whole, then cut at every area of its blocks.
    const std::string whole = dir.File("whole.carve");
    ASSERT_EQ(RunCli({"--data-dir", data, "save", std::string(CORVEXA_FIXTURES) + "/bmp/bw1.bmp", whole, "--set",
                      "whole.method=4", "--set", "group:1.precision=321"})
                  .nStatus,
              0);
    const std::string bytes = dir.Read("whole.carve");
    const CliRun sound = RunCli({"--data-dir", data, "open", whole, "--params"});
    ASSERT_EQ(sound.nStatus, 0);
    EXPECT_EQ(sound.strErr, "");
    const size_t bitmap = bytes.size() - 27648;
    for (const size_t keep : {size_t{1}, size_t{55}, size_t{56}, size_t{100}, size_t{14336}, size_t{16384}, size_t{27600},
                              size_t{27647}}) {
        SCOPED_TRACE(keep);
        const std::string file = dir.Write("cut.carve", bytes.substr(0, bitmap + keep));
        const CliRun run = RunCli({"--data-dir", data, "open", file, "--params"});
        ASSERT_EQ(run.nStatus, 0) << run.strErr;
        EXPECT_NE(run.strErr.find("note: "), std::string::npos) << run.strErr;
        const auto j = nlohmann::json::parse(run.strOut);
        EXPECT_EQ(j["params"][0]["method"], keep >= 56 ? 4 : 1);
        EXPECT_EQ(j["params"][1]["precision"], keep >= 112 ? 321 : j["params"][2]["precision"].get<int>());
    }

    // A vector project cut in its plot text.
    const std::string plot = dir.Write("shapes.plt", std::string(kPlot));
    const std::string vector = dir.File("vector.carve");
    ASSERT_EQ(RunCli({"--data-dir", data, "save", plot, vector}).nStatus, 0);
    const std::string vbytes = dir.Read("vector.carve");
    const size_t text = vbytes.find("SP0;");
    ASSERT_NE(text, std::string::npos);
    const CliRun vsound = RunCli({"--data-dir", data, "open", vector});
    ASSERT_EQ(vsound.nStatus, 0) << vsound.strErr;
    EXPECT_EQ(vsound.strErr, "");
    const size_t pens = nlohmann::json::parse(vsound.strOut)["pens"].size();
    ASSERT_EQ(pens, 2u);
    for (size_t keep = 1; keep < text + 4; keep += 7) {
        SCOPED_TRACE(keep);
        const std::string file = dir.Write("cut-vector.carve", vbytes.substr(0, keep));
        const CliRun run = RunCli({"--data-dir", data, "open", file});
        if (run.nStatus == 0) {
            EXPECT_NE(run.strErr.find("note: "), std::string::npos) << run.strErr;
            EXPECT_LE(nlohmann::json::parse(run.strOut)["pens"].size(), pens);
        } else {
            EXPECT_EQ(run.nStatus, 1);
            EXPECT_NE(run.strErr.find("Cannot open"), std::string::npos) << run.strErr;
        }
    }
}
