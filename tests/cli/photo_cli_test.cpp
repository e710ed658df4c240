// corvexa-cli and photo engraving: grey levels of every kind of picture, the image
// fields through --set, the programs of every mode, overscan and scan offset, the
// line-rate figures and the refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli/run_cli.h"
#include "support/temp_dir.h"

namespace {

std::string Fixture(const char* name) { return std::string(CORVEXA_FIXTURES) + "/bmp/" + name; }

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// The value of word c in line, if it has one.
bool Word(const std::string& line, char c, double* pValue) {
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] != c) continue;
        const auto r = std::from_chars(line.data() + i + 1, line.data() + line.size(), *pValue);
        return r.ec == std::errc();
    }
    return false;
}

TEST(CliPhoto, EveryKindOfPictureKeepsItsGreyLevels) {
    struct Case {
        const char* file;
        int nWidth, nHeight, nMin, nMax;
    };
    TempDir dir;
    for (const Case& c : {Case{"photo.png", 60, 40, 20, 255}, Case{"grey16.png", 8, 4, 0, 255},
                          Case{"palette_alpha.png", 4, 2, 76, 255}, Case{"cmyk.jpg", 8, 8, 120, 135},
                          Case{"one.png", 1, 1, 77, 77}}) {
        const CliRun run = RunCli({"open", Fixture(c.file), "--data-dir", dir.Path()});
        ASSERT_EQ(run.nStatus, 0) << c.file << ": " << run.strErr;
        const auto b = nlohmann::json::parse(run.strOut).at("bitmap");
        EXPECT_EQ(b.at("width"), c.nWidth) << c.file;
        EXPECT_EQ(b.at("height"), c.nHeight) << c.file;
        EXPECT_GE(b.at("grey").at("min").get<int>(), c.nMin) << c.file;
        EXPECT_LE(b.at("grey").at("max").get<int>(), c.nMax) << c.file;
        EXPECT_LE(b.at("grey").at("min").get<int>(), c.nMin + (c.nMin == c.nMax ? 0 : 15)) << c.file;
    }
    // A black-and-white bitmap keeps no second copy.
    const CliRun bw = RunCli({"open", Fixture("bw1.bmp"), "--data-dir", dir.Path()});
    ASSERT_EQ(bw.nStatus, 0) << bw.strErr;
    EXPECT_TRUE(nlohmann::json::parse(bw.strOut).at("bitmap").at("grey").is_null());
}

// Every mode's program is one GRBL takes: short lines, known words, S within the
// machine's range, never F0; and the simulated controller runs it to the end.
TEST(CliPhoto, EveryModeGivesAProgramGrblTakes) {
    TempDir dir;
    const std::string data = dir.File("data");
    for (const char* mode : {"threshold", "grayscale", "floyd", "jarvis", "stucki", "atkinson", "sierra", "ordered",
                             "halftone"}) {
        const std::vector<std::string> sets = {"--set", std::string("whole.imageMode=") + mode, "--set", "whole.method=5",
                                               "--set", "whole.overscan=1.5", "--set", "whole.sweep=1",
                                               "--set", "whole.halftoneCells=40"};
        std::vector<std::string> args = {"--data-dir", data, "gcode", Fixture("photo.png")};
        args.insert(args.end(), sets.begin(), sets.end());
        const CliRun run = RunCli(args);
        ASSERT_EQ(run.nStatus, 0) << mode << ": " << run.strErr;
        size_t nBurning = 0;
        for (const std::string& line : Lines(run.strOut)) {
            EXPECT_LE(line.size(), 79u) << mode << ": " << line;
            EXPECT_EQ(line.find("F0 "), std::string::npos) << mode << ": " << line;
            EXPECT_EQ(line.find_first_of("eE"), std::string::npos) << mode << ": " << line;
            EXPECT_EQ(line.find("nan"), std::string::npos) << mode << ": " << line;
            double s = 0;
            if (Word(line, 'S', &s)) {
                EXPECT_GE(s, 0) << line;
                EXPECT_LE(s, 1000) << line;
                nBurning += s > 0;
            }
        }
        EXPECT_GT(nBurning, 20u) << mode;
        args[2] = "send";
        args.insert(args.begin() + 4, {"--port", "1"});
        const CliRun sent = RunCli(args);
        EXPECT_EQ(sent.nStatus, 0) << mode << ": " << sent.strErr;
    }
}

TEST(CliPhoto, RowsBeginAndEndWithTheOverscanAndReverseRowsMoveByTheScanOffset) {
    TempDir dir;
    // 0.1 mm pixels; rows both ways from the top left.
    const CliRun run = RunCli({"--data-dir", dir.File("data"), "gcode", Fixture("photo.png"), "--anchor", "1", "--set",
                               "whole.method=5", "--set", "whole.imageMode=threshold", "--set", "whole.sweep=1",
                               "--set", "whole.overscan=2", "--set", "whole.scanOffset=0.25"});
    ASSERT_EQ(run.nStatus, 0) << run.strErr;
    // Each stretch: G0 to its start, M4, a first G1 at S0 over the overscan, its
    // burning moves, a last move at S0 over the overscan.
    struct Stretch {
        double y = 0, xStart = 0, xFirstBurn = 0, xLastBurn = 0, xEnd = 0;
        bool bFirstOff = false, bLastOff = false;
    };
    std::vector<Stretch> stretches;
    double x = 0, y = 0, s = 0;
    bool bInStretch = false, bRelative = false;
    for (const std::string& line : Lines(run.strOut)) {
        double v = 0;
        const bool bRapid = line.rfind("G0", 0) == 0;
        if (line == "G91") bRelative = true;
        if (line == "G90") bRelative = false;
        if (Word(line, 'X', &v)) x = bRelative ? x + v : v;
        if (Word(line, 'Y', &v)) y = bRelative ? y + v : v;
        if (Word(line, 'S', &v)) s = v;
        if (bRapid) {
            stretches.push_back({});
            stretches.back().xStart = x;
            stretches.back().y = y;
            bInStretch = true;
            continue;
        }
        if (!bInStretch || line.find('X') == std::string::npos || line.rfind("G91", 0) == 0) continue;
        Stretch& st = stretches.back();
        if (st.xEnd == 0 && !st.bFirstOff) {
            st.bFirstOff = s == 0;
            st.xFirstBurn = x;
        }
        if (s > 0) st.xLastBurn = x;
        st.bLastOff = s == 0;
        st.xEnd = x;
    }
    ASSERT_GT(stretches.size(), 10u);
    // The burned span of each row starts and ends 2 mm inside its ends.
    std::map<double, std::vector<const Stretch*>> byRow;
    // The move home at the end is no stretch.
    stretches.erase(std::remove_if(stretches.begin(), stretches.end(), [](const Stretch& st) { return st.xEnd == 0; }),
                    stretches.end());
    for (const Stretch& st : stretches) {
        EXPECT_TRUE(st.bFirstOff) << "row at " << st.y;
        EXPECT_TRUE(st.bLastOff) << "row at " << st.y;
        EXPECT_NEAR(std::fabs(st.xFirstBurn - st.xStart), 2.0, 1e-9) << "row at " << st.y;
        EXPECT_NEAR(std::fabs(st.xEnd - st.xLastBurn), 2.0, 1e-9) << "row at " << st.y;
        byRow[st.y].push_back(&st);
    }
    // Row by row, the first burned pixel's edge: forward rows on the pixel grid
    // (multiples of 0.1 mm), reverse rows 0.25 mm further on.
    int nForward = 0, nReverse = 0;
    for (const Stretch& st : stretches) {
        const bool bForward = st.xEnd > st.xStart;
        const double edge = bForward ? st.xFirstBurn : st.xFirstBurn - 0.25;
        const double onGrid = std::round(edge * 10.0) / 10.0;
        EXPECT_NEAR(edge, onGrid, 1e-6) << (bForward ? "forward" : "reverse") << " row at " << st.y;
        (bForward ? nForward : nReverse)++;
    }
    EXPECT_GT(nForward, 3);
    EXPECT_GT(nReverse, 3);
}

// A 24-bit bitmap of a horizontal ramp, white on the left to black on the right.
std::string RampBitmap(int nWidth, int nHeight) {
    const int nStride = (3 * nWidth + 3) / 4 * 4;
    std::string b(54 + static_cast<size_t>(nStride) * nHeight, '\0');
    auto put32 = [&b](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>(v >> (8 * i));
    };
    b[0] = 'B';
    b[1] = 'M';
    put32(2, static_cast<uint32_t>(b.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<uint32_t>(nWidth));
    put32(22, static_cast<uint32_t>(nHeight));
    b[26] = 1;
    b[28] = 24;
    put32(34, static_cast<uint32_t>(nStride * nHeight));
    put32(38, 10000);  // 0.1 mm a pixel
    put32(42, 10000);
    for (int y = 0; y < nHeight; ++y)
        for (int x = 0; x < nWidth; ++x)
            for (int c = 0; c < 3; ++c)
                b[54 + static_cast<size_t>(y) * nStride + 3 * x + c] = static_cast<char>(255 - x * 255 / (nWidth - 1));
    return b;
}

TEST(CliPhoto, GrayscaleRisesLinearlyAcrossARamp) {
    TempDir dir;
    const std::string ramp = dir.Write("ramp.bmp", RampBitmap(256, 2));
    const CliRun run = RunCli({"--data-dir", dir.File("data"), "gcode", ramp, "--anchor", "1", "--set", "whole.method=5",
                               "--set", "whole.imageMode=grayscale", "--set", "whole.sweep=0"});
    ASSERT_EQ(run.nStatus, 0) << run.strErr;
    // The first row: each S with the distance it runs (relative moves along X).
    std::vector<std::pair<double, double>> runs;  // (x at the run's middle, S)
    double x = 0, s = 0;
    bool bRow = false;
    for (const std::string& line : Lines(run.strOut)) {
        double v = 0;
        if (line.rfind("G0", 0) == 0) {
            if (bRow) break;
            if (Word(line, 'X', &v)) x = v;
            bRow = true;
            continue;
        }
        if (!bRow || line == "G90" || line == "G91" || line[0] == 'M') continue;
        if (Word(line, 'S', &v)) s = v;
        ASSERT_TRUE(Word(line, 'X', &v)) << line;
        runs.emplace_back(x + v / 2, s);
        x += v;
    }
    ASSERT_GT(runs.size(), 50u);
    double dLast = -1;
    for (const auto& [xm, sv] : runs) {
        EXPECT_GE(sv, dLast) << "at x " << xm;
        dLast = sv;
        const double dDark = xm / 25.6;  // 25.6 mm of ramp, black at the right
        EXPECT_NEAR(sv, 1000.0 * dDark, 10.0) << "within 1 % of the range at x " << xm;
    }
    EXPECT_GE(runs.back().second, 990.0);
    EXPECT_LE(runs.front().second, 15.0);
}

TEST(CliPhoto, JobReportsTheProcessedPictureAndEstimateTheLineRate) {
    TempDir dir;
    const std::string data = dir.File("data");
    const CliRun job = RunCli({"--data-dir", data, "job", Fixture("photo.png"), "--set", "whole.imageMode=jarvis",
                               "--set", "whole.method=5", "--set", "whole.imageWidth=12", "--set",
                               "whole.lineInterval=0.15"});
    ASSERT_EQ(job.nStatus, 0) << job.strErr;
    const auto photo = nlohmann::json::parse(job.strOut).at("photo");
    ASSERT_EQ(photo.size(), 1u);
    EXPECT_EQ(photo[0].at("mode"), "jarvis");
    EXPECT_EQ(photo[0].at("pixels"), nlohmann::json::array({80, 53}));
    EXPECT_NEAR(photo[0].at("mm")[0].get<double>(), 12.0, 1e-9);
    EXPECT_NEAR(photo[0].at("lineInterval").get<double>(), 0.15, 1e-12);

    // Grey levels at a high speed need more than the serial line carries.
    dir.Write("data/machine.ini", "[Motion]\nMaxRateX=60000\nMaxRateY=60000\nAccelX=10000\nAccelY=10000\n");
    const CliRun est = RunCli({"--data-dir", data, "gcode", Fixture("photo.png"), "--estimate", "--set",
                               "whole.imageMode=grayscale", "--set", "whole.method=5", "--set", "whole.speed=30"});
    ASSERT_EQ(est.nStatus, 0) << est.strErr;
    const auto rate = nlohmann::json::parse(est.strOut).at("lineRate");
    EXPECT_EQ(rate.at("lineBytesPerSecond"), 11520.0);
    EXPECT_GT(rate.at("neededBytesPerSecond").get<double>(), 11520.0) << est.strOut;
    EXPECT_FALSE(rate.at("fits").get<bool>());
    EXPECT_GT(rate.at("fittingSpeed").get<double>(), 0.0);
    EXPECT_NE(est.strErr.find("note:"), std::string::npos) << est.strErr;
}

TEST(CliPhoto, FieldsShowInTheParamsAndGoWithTheProject) {
    TempDir dir;
    const std::string data = dir.File("data");
    const std::string project = dir.File("photo.carve");
    const CliRun save = RunCli({"--data-dir", data, "save", Fixture("photo.png"), project, "--set", "whole.imageMode=Jarvis",
                                "--set", "group:3.powerCurve=0:0,100:80", "--set", "whole.lineInterval=254lpi"});
    ASSERT_EQ(save.nStatus, 0) << save.strErr;
    const CliRun open = RunCli({"--data-dir", data, "open", project, "--params"});
    ASSERT_EQ(open.nStatus, 0) << open.strErr;
    const auto params = nlohmann::json::parse(open.strOut).at("params");
    EXPECT_EQ(params[0].at("imageMode"), "jarvis");
    EXPECT_NEAR(params[0].at("lineInterval").get<double>(), 0.1, 1e-12);
    EXPECT_EQ(params[3].at("powerCurve"), "0:0,100:80");
    EXPECT_FALSE(params[1].contains("imageMode"));
    // Without the fields the picture keeps today's records and shows none of them.
    const CliRun plain = RunCli({"--data-dir", data, "open", Fixture("photo.png"), "--params"});
    ASSERT_EQ(plain.nStatus, 0) << plain.strErr;
    EXPECT_FALSE(nlohmann::json::parse(plain.strOut).at("params")[0].contains("imageMode"));
}

TEST(CliPhoto, AProjectKeepsTheGreyLevelsItsPhotoSettingsEngraveFrom) {
    // Saved with a grey mode and opened again, the photo engraves from its own tones:
    // the same program as straight from the photo.
    TempDir dir;
    const std::string data = dir.File("data");
    const std::string project = dir.File("photo.carve");
    const std::vector<std::string> sets = {"--set", "whole.imageMode=grayscale", "--set", "whole.power=80"};
    std::vector<std::string> save = {"--data-dir", data, "save", Fixture("photo.png"), project};
    save.insert(save.end(), sets.begin(), sets.end());
    ASSERT_EQ(RunCli(save).nStatus, 0);
    std::vector<std::string> direct = {"--data-dir", data, "gcode", Fixture("photo.png")};
    direct.insert(direct.end(), sets.begin(), sets.end());
    const CliRun fromPhoto = RunCli(direct);
    const CliRun fromProject = RunCli({"--data-dir", data, "gcode", project});
    ASSERT_EQ(fromPhoto.nStatus, 0) << fromPhoto.strErr;
    ASSERT_EQ(fromProject.nStatus, 0) << fromProject.strErr;
    EXPECT_EQ(fromProject.strOut, fromPhoto.strOut);
    // The grey block is behind the extension block; a project without the fields has neither.
    const std::string bytes = dir.Read("photo.carve");
    ASSERT_GE(bytes.size(), 4u);
    EXPECT_EQ(bytes.substr(bytes.size() - 4), "CVXG");
    ASSERT_EQ(RunCli({"--data-dir", data, "save", Fixture("photo.png"), dir.File("plain.carve")}).nStatus, 0);
    EXPECT_EQ(dir.Read("plain.carve").find("CVXG"), std::string::npos);
}

TEST(CliPhoto, BadSettingsAreRefusedAndNothingIsBuilt) {
    TempDir dir;
    const std::string data = dir.File("data");
    for (const char* set : {"whole.lineInterval=0", "whole.lineInterval=-1", "whole.imageWidth=0",
                            "whole.imageWidth=1000000", "whole.gamma=0", "whole.gamma=-2", "whole.halftoneCells=0",
                            "whole.imageMode=sepia", "whole.powerCurve=9:9,1:1", "pen:1.imageMode=floyd"}) {
        const CliRun run = RunCli({"--data-dir", data, "gcode", Fixture("photo.png"), "--set", set});
        EXPECT_EQ(run.nStatus, 2) << set << ": " << run.strErr;
        EXPECT_TRUE(run.strOut.empty()) << set;
        EXPECT_EQ(std::count(run.strErr.begin(), run.strErr.end(), '\n'), 1) << set << ": " << run.strErr;
    }
    // A grid beyond 2^31 pixels: a sentence, no program.
    const CliRun huge = RunCli({"--data-dir", data, "gcode", Fixture("photo.png"), "--set", "whole.imageMode=floyd",
                                "--set", "whole.imageWidth=9000", "--set", "whole.lineInterval=0.001"});
    EXPECT_NE(huge.nStatus, 0);
    EXPECT_TRUE(huge.strOut.empty());
}

}  // namespace
