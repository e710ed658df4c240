// corvexa-cli material-test: the squares' power and speed read back from the program
// equal the grid asked for, the most powerful run last, and impossible cards are
// refused before anything is built.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "cli/run_cli.h"
#include "support/locale_env.h"
#include "support/temp_dir.h"

namespace {

struct Move {
    double dF;  // millimetres per minute
    double dS;  // spindle word
    bool operator<(const Move& o) const { return dF != o.dF ? dF < o.dF : dS < o.dS; }
    bool operator==(const Move& o) const { return dF == o.dF && dS == o.dS; }
};

// The feed and power of every cutting move (G1 with the laser above 0), in program order.
std::vector<Move> CuttingMoves(const std::string& program) {
    std::vector<Move> moves;
    std::istringstream in(program);
    std::string line;
    double dF = 0, dS = 0;
    bool bG1 = false;
    auto word = [](const std::string& l, char c, double& v) {
        const size_t at = l.find(c);
        if (at == std::string::npos) return;
        v = std::stod(l.substr(at + 1));
    };
    while (std::getline(in, line)) {
        if (line.rfind("G0", 0) == 0) bG1 = false;
        if (line.rfind("G1", 0) == 0) bG1 = true;
        word(line, 'F', dF);
        word(line, 'S', dS);
        const bool bMove = line.rfind("G1", 0) == 0 || (bG1 && (line[0] == 'X' || line[0] == 'Y'));
        if (bMove && dS > 0) moves.push_back(Move{dF, dS});
    }
    return moves;
}

}  // namespace

TEST(CliMaterialTest, PowerAndSpeedReadBackFromTheProgramAreTheGrid) {
    struct Case {
        const char* power;
        const char* speed;
        const char* mode;
        std::vector<double> powers, speeds;
    };
    const Case cases[] = {
        {"10:100:10", "20:200:20", "fill", {10, 20, 30, 40, 50, 60, 70, 80, 90, 100}, {20, 40, 60, 80, 100, 120, 140, 160, 180, 200}},
        {"20:60:20", "10:30:10", "line", {20, 40, 60}, {10, 20, 30}},
        {"50:50:10", "5:5:1", "fill", {50}, {5}},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.power) + " " + c.speed + " " + c.mode);
        const CliRun run = RunCli({"--data-dir", dir.File("data"), "material-test", "--power", c.power, "--speed", c.speed,
                                   "--size", "5", "--gap", "2", "--mode", c.mode});
        ASSERT_EQ(run.nStatus, 0) << run.strErr;
        const std::vector<Move> moves = CuttingMoves(run.strOut);
        ASSERT_FALSE(moves.empty());
        std::set<Move> want;
        for (double p : c.powers)
            for (double s : c.speeds) want.insert(Move{s * 60.0, p * 10.0});  // mm/min; S of 1000 full power
        const std::set<Move> got(moves.begin(), moves.end());
        EXPECT_EQ(got, want);
        // The most powerful square, and the slowest of its column, runs last.
        const double dMaxP = *std::max_element(c.powers.begin(), c.powers.end());
        const double dMinS = *std::min_element(c.speeds.begin(), c.speeds.end());
        EXPECT_TRUE(moves.back() == (Move{dMinS * 60.0, dMaxP * 10.0}));
        // Powers never go down along the program once the squares run.
        double dLast = 0;
        bool bDown = false;
        for (size_t i = moves.size() / 2; i < moves.size(); ++i) {
            bDown = bDown || moves[i].dS < dLast;
            dLast = moves[i].dS;
        }
        EXPECT_FALSE(bDown);
    }
}

TEST(CliMaterialTest, ImpossibleCardsAreRefusedBeforeAnythingIsBuilt) {
    TempDir dir;
    const std::vector<std::vector<std::string>> cases = {
        {"--power", "10:100:0"},
        {"--power", "100:10:10"},
        {"--power", "0:10000:1", "--speed", "0:10000:1"},
        {"--power", "1:10000:1"},
        {"--power", "50:150:50"},
        {"--power", "-10:10:10"},
        {"--speed", "0:10:5"},
        {"--power", "a:b:c"},
        {"--power", "10:20"},
        {"--size", "0"},
        {"--gap", "1000"},
        {"--mode", "dots"},
    };
    for (const auto& args : cases) {
        std::vector<std::string> all = {"--data-dir", dir.File("data"), "material-test"};
        all.insert(all.end(), args.begin(), args.end());
        const CliRun run = RunCli(all);
        EXPECT_EQ(run.nStatus, 2) << testing::PrintToString(args) << run.strErr;
        EXPECT_EQ(run.strOut, "") << testing::PrintToString(args);
        EXPECT_FALSE(run.strErr.empty());
    }
    // The refusal comes before the data folder is read, so in English whatever the language.
    const ScopedSystemLocale chinese("zh_CN.UTF-8");
    const CliRun run = RunCli({"--data-dir", dir.File("zh"), "material-test", "--power", "50:150:50"});
    EXPECT_EQ(run.strErr, "corvexa-cli: Powers are percent of full power, 0 to 100; 150 is not.\n");
}

TEST(CliMaterialTest, TheCardAsAProjectOpensWithOnePenPerSquare) {
    TempDir dir;
    const std::string project = dir.File("card.carve");
    const CliRun run = RunCli({"--data-dir", dir.File("data"), "material-test", "--power", "20:60:20", "--speed", "10:30:10",
                               "--project", project});
    ASSERT_EQ(run.nStatus, 0) << run.strErr;
    const CliRun open = RunCli({"--data-dir", dir.File("data"), "open", project, "--params"});
    ASSERT_EQ(open.nStatus, 0) << open.strErr;
    const auto doc = nlohmann::json::parse(open.strOut);
    ASSERT_EQ(doc["penColors"].size(), 10u) << "the labels and 9 squares";
    EXPECT_EQ(doc["penColors"][0]["name"], "Labels");
    EXPECT_EQ(doc["params"][2]["method"], 9);
    EXPECT_EQ(doc["params"][10]["carveSpeed"], 0.6000000238418579) << "the last square: 10 mm/s";
}
