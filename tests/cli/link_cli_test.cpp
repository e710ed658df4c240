// corvexa-cli gcode and send: the program of a plot file, sending it to the
// simulated controller directly and from a job file, and the failures a user sees.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "cli/run_cli.h"
#include "support/temp_dir.h"

namespace {

// Pen 1: a one-inch square; pen 2: a one-inch line to its right (1016 units per inch).
constexpr const char* kPlot = "IN;SP1;PU0,0;PD1016,0,1016,1016,0,1016,0,0;PU;SP2;PU2032,0;PD3048,0;SP0;";

}  // namespace

TEST(CliLink, GcodePrintsTheProgramWithCopiesAndFeed) {
    TempDir dir;
    const std::string plt = dir.Write("a.plt", kPlot);
    const CliRun run = RunCli({"--data-dir", dir.File("data"), "gcode", plt, "--anchor", "7", "--cols", "2",
                               "--col-interval", "80.9", "--feed-count", "3", "--feed-length", "30",
                               "--current-position"});
    ASSERT_EQ(run.nStatus, 0) << run.strErr;
    const std::string& g = run.strOut;
    EXPECT_EQ(g.rfind("$32=1\nG21 G90\nG10 L20 P0 X0 Y0\nM5\n", 0), 0u) << g;
    EXPECT_NE(g.find("G0 X80 Y0\n"), std::string::npos) << g;  // the second column, whole millimetres
    EXPECT_NE(g.find("G1 X25.4 F1200 S1000\n"), std::string::npos) << g;
    size_t feeds = 0;
    for (size_t p = g.find("G91 G0 A30\n"); p != std::string::npos; p = g.find("G91 G0 A30\n", p + 1)) ++feeds;
    EXPECT_EQ(feeds, 3u);
}

TEST(CliLink, SendsToTheSimulatorDirectlyAndFromAJobFile) {
    TempDir dir;
    const std::string plt = dir.Write("a.plt", kPlot);
    const std::string data = dir.File("data");
    const CliRun gcode = RunCli({"--data-dir", data, "gcode", plt});
    ASSERT_EQ(gcode.nStatus, 0) << gcode.strErr;
    const std::string job = dir.Write("a.out", gcode.strOut);
    for (const std::string& file : {plt, job}) {
        const CliRun run = RunCli({"--data-dir", data, "send", file, "--port", "1"});
        EXPECT_EQ(run.nStatus, 0) << run.strErr;
        EXPECT_NE(run.strOut.find("\"lines\": "), std::string::npos) << run.strOut;
        EXPECT_NE(run.strErr.find("100%"), std::string::npos) << run.strErr;  // the progress bar
    }
}

TEST(CliLink, FailuresAreOneClearSentence) {
    TempDir dir;
    const std::string plt = dir.Write("a.plt", kPlot);
    const std::string data = dir.File("data");
    const std::string bad = dir.Write("bad.out", "G0 X1\nG1 X2 F100 ~\n");
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* expect;
    };
    const Case cases[] = {
        {{"send", plt, "--port", "2"}, 1, "COM2: The serial device /dev/ttyUSB0 does not exist"},
        {{"send", bad, "--port", "1"}, 1, "immediate command"},
        {{"send", dir.File("none.out"), "--port", "1"}, 1, "Cannot open"},
        {{"send", plt, "--port", "9"}, 2, "port"},
        {{"send", plt}, 2, "--port"},
        // Refused on the first copy's measured length, before a program is written.
        {{"gcode", plt, "--rows", "100000", "--cols", "100000"}, 1,
         "corvexa-cli: The job with its 10000000000 copies would make a program of more than 1 GiB; output fewer copies.\n"},
        {{"gcode", plt, "--rows", "100000", "--cols", "100000", "--estimate"}, 1, "10000000000 copies would make"},
        {{"send", plt, "--rows", "100000", "--cols", "100000", "--port", "1"}, 1, "10000000000 copies would make"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"--data-dir", data};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const CliRun run = RunCli(args);
        EXPECT_EQ(run.nStatus, c.status) << c.args[1] << run.strErr;
        EXPECT_NE(run.strErr.find(c.expect), std::string::npos) << run.strErr;
    }
}

TEST(CliLink, EstimatePrintsTheFiguresOfTheProgram) {
    TempDir dir;
    const std::string plt = dir.Write("a.plt", kPlot);
    const std::string data = dir.File("data");
    const CliRun gcode = RunCli({"--data-dir", data, "gcode", plt});
    ASSERT_EQ(gcode.nStatus, 0) << gcode.strErr;
    // Limits that let the pens' 20 mm/s through: the cutting takes at least 127 mm / 20 mm/s.
    dir.Write("data/machine.ini", "[Motion]\nMaxRateX=60000\nMaxRateY=60000\nAccelX=500\nAccelY=500\n");
    const CliRun run = RunCli({"--data-dir", data, "gcode", plt, "--estimate"});
    ASSERT_EQ(run.nStatus, 0) << run.strErr;
    const nlohmann::json j = nlohmann::json::parse(run.strOut);
    size_t lines = 0;
    for (char c : gcode.strOut) lines += c == '\n';
    EXPECT_EQ(j.at("lines").get<size_t>(), lines);
    EXPECT_NEAR(j.at("cutMm").get<double>(), 5 * 25.4, 1e-9);
    EXPECT_GT(j.at("travelMm").get<double>(), 25.4);
    const double seconds = j.at("seconds").get<double>();
    EXPECT_GT(seconds, 5 * 25.4 / 20);
    EXPECT_LT(seconds, 5 * 25.4 / 20 + 3);
    // GRBL's default rates (500 mm/min) where the profile has none: far slower.
    dir.Write("data/machine.ini", "[Ports]\nCOM1=sim\n");
    const CliRun slow = RunCli({"--data-dir", data, "gcode", plt, "--estimate"});
    ASSERT_EQ(slow.nStatus, 0) << slow.strErr;
    EXPECT_GT(nlohmann::json::parse(slow.strOut).at("seconds").get<double>(), 5 * 25.4 / (500.0 / 60));
}

// Where the anchor point goes: --start-from absolute (the same point of the work
// area), current (the head's position becomes the work origin), origin (the user
// origin of machine.ini); and the program written into a file of any extension.
TEST(CliLink, StartFromPlacesTheAnchorAndOutputWritesAnyExtension) {
    TempDir dir;
    const std::string plt = dir.Write("a.plt", kPlot);
    const std::string data = dir.File("data");
    struct Case {
        const char* start;
        const char* anchor;
        const char* first;  // the first move
    } const cases[] = {
        {"absolute", "7", "G0 X0 Y0\n"},     // bottom left on the front-left corner
        {"absolute", "1", "G0 X0 Y374.6\n"}, // top left on the rear-left corner: the square hangs below it
        {"current", "7", "G0 X0 Y0\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.start) + " " + c.anchor);
        const CliRun run = RunCli({"--data-dir", data, "gcode", plt, "--anchor", c.anchor, "--start-from", c.start});
        ASSERT_EQ(run.nStatus, 0) << run.strErr;
        EXPECT_NE(run.strOut.find("M5\n" + std::string(c.first)), std::string::npos) << run.strOut;
        EXPECT_EQ(run.strOut.find("G10 L20") != std::string::npos, std::string(c.start) == "current");
    }
    const CliRun none = RunCli({"--data-dir", data, "gcode", plt, "--start-from", "origin"});
    EXPECT_EQ(none.nStatus, 1);
    EXPECT_NE(none.strErr.find("No user origin is set"), std::string::npos) << none.strErr;
    std::string ini = dir.Read("data/machine.ini");
    ASSERT_NE(ini.find("[WorkArea]"), std::string::npos) << ini;
    dir.Write("data/machine.ini", ini + "UserOriginX=12.5\nUserOriginY=20\n");
    const CliRun user = RunCli({"--data-dir", data, "gcode", plt, "--anchor", "7", "--start-from", "origin"});
    ASSERT_EQ(user.nStatus, 0) << user.strErr;
    EXPECT_NE(user.strOut.find("M5\nG0 X12.5 Y20\n"), std::string::npos) << user.strOut;
    const CliRun bad = RunCli({"--data-dir", data, "gcode", plt, "--start-from", "elsewhere"});
    EXPECT_NE(bad.nStatus, 0);

    const std::string nc = dir.File("job.nc");
    const CliRun written = RunCli({"--data-dir", data, "gcode", plt, "--anchor", "7", "-o", nc});
    ASSERT_EQ(written.nStatus, 0) << written.strErr;
    const CliRun printed = RunCli({"--data-dir", data, "gcode", plt, "--anchor", "7"});
    EXPECT_EQ(dir.Read("job.nc"), printed.strOut);
    const nlohmann::json j = nlohmann::json::parse(written.strOut);
    EXPECT_EQ(j.at("file"), nc);
    const CliRun sent = RunCli({"--data-dir", data, "send", nc, "--port", "1"});
    ASSERT_EQ(sent.nStatus, 0) << sent.strErr;
    EXPECT_EQ(nlohmann::json::parse(sent.strOut).at("lines"), j.at("lines"));
    // The progress line: line n of N, the share done and the time left.
    const std::string lines = std::to_string(j.at("lines").get<long long>());
    EXPECT_NE(sent.strErr.find("line " + lines + " of " + lines + ", 100%, 0:00:00 left"), std::string::npos)
        << sent.strErr;
}
