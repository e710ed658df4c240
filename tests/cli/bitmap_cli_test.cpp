// corvexa-cli open and save of pictures and bitmap projects.
#include <gtest/gtest.h>

#include <algorithm>

#include <nlohmann/json.hpp>

#include "cli/run_cli.h"
#include "engine/util/file_io.h"
#include "engine/util/sha256.h"
#include "support/temp_dir.h"

namespace {

std::string Fixture(const char* name) { return std::string(CORVEXA_FIXTURES) + "/bmp/" + name; }

// SHA-256 of the 9 x 5 black-and-white image every fixture turns into.
std::string FixtureHash(uint8_t nPad) {
    // Rows of 9 one-byte pixels are padded to a multiple of four, so 12 bytes a row and 60 in all.
    // The top row and the three left columns are black (0) and the rest white (255). Row 2 is thus
    // three zeros, six 255s and three bytes of nPad.
    std::vector<uint8_t> bits(12 * 5, 255);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 12; ++x)
            if (x >= 9) bits[y * 12 + x] = nPad;
            else if (y == 0 || x < 3) bits[y * 12 + x] = 0;
    return Sha256Hex(bits.data(), bits.size());
}

TEST(CliBitmap, OpenPrintsThePictureOfEveryFormat) {
    struct Case {
        const char* file;
        uint8_t nPad;   // row padding of the black-and-white image
        int nPpm;       // pixels per metre across
        // Follows from the pixels per metre times 0.0254, rounded to a whole number: 40000 gives
        // 1016, 3780 gives 96.012 and so 96, and 19685 gives 499.999 and so 500.
        double dUnits;  // units per inch
    };
    TempDir dir;
    for (const Case& c : {Case{"bw1.bmp", 0, 40000, 1016}, Case{"pal8.bmp", 255, 3780, 96},
                          Case{"rgb24.bmp", 255, 40000, 1016}, Case{"rgba32.bmp", 255, 40000, 1016},
                          Case{"rgb.png", 255, 19685, 500}, Case{"pal.gif", 255, 40000, 1016},
                          Case{"rgb.tif", 255, 40000, 1016}, Case{"rgb.pcx", 255, 40000, 1016},
                          Case{"pal.pcx", 255, 40000, 1016}}) {
        const CliRun run = RunCli({"open", Fixture(c.file), "--data-dir", dir.Path()});
        // Stops before the parse, which would throw on the empty output of a failed run and hide
        // the error text.
        ASSERT_EQ(run.nStatus, 0) << c.file << ": " << run.strErr;
        const auto j = nlohmann::json::parse(run.strOut);
        EXPECT_EQ(j["kind"], 2) << c.file;
        EXPECT_EQ(j["unitsPerInch"], c.dUnits) << c.file;
        EXPECT_EQ(j["bitmap"]["ppmX"], c.nPpm) << c.file;
        EXPECT_EQ(j["bitmap"]["bytesPerRow"], 12) << c.file;
        // One hash serves all formats because each must end as the same black-and-white pixels;
        // only the padding bytes differ, and they are hashed too.
        EXPECT_EQ(j["bitmap"]["sha256"], FixtureHash(c.nPad)) << c.file;
    }
}

TEST(CliBitmap, PictureThatDoesNotDecodeIsAnError) {
    TempDir dir;
    const CliRun run = RunCli({"open", Fixture("cut.png"), "--data-dir", dir.Path()});
    EXPECT_EQ(run.nStatus, 1);
    EXPECT_NE(run.strErr.find("cut.png"), std::string::npos) << run.strErr;
    // Exactly one line end, so a message printed by an image library would fail the check.
    EXPECT_EQ(std::count(run.strErr.begin(), run.strErr.end(), '\n'), 1) << "one sentence, no library noise: " << run.strErr;
}

TEST(CliBitmap, SaveWritesAProjectThatReopens) {
    TempDir dir;
    const std::string out = dir.File("p.carve");
    CliRun run = RunCli({"save", Fixture("rgb24.bmp"), out, "--data-dir", dir.Path()});
    ASSERT_EQ(run.nStatus, 0) << run.strErr;
    const auto saved = nlohmann::json::parse(run.strOut);
    // The exact total, 28786 bytes, so a change in the length of any stored part shows up here.
    EXPECT_EQ(saved["bytes"], 60 + 1078 + 27648);
    EXPECT_EQ(saved["type"], "project");

    run = RunCli({"open", out, "--data-dir", dir.Path(), "--params"});
    ASSERT_EQ(run.nStatus, 0) << run.strErr;
    const auto j = nlohmann::json::parse(run.strOut);
    // The same hash as opening rgb24.bmp directly, so the pixels and their padding of 255 survive
    // saving and reopening.
    EXPECT_EQ(j["bitmap"]["sha256"], FixtureHash(255));
    EXPECT_EQ(j["params"][1]["method"], 5) << "the default records went into the project";
    EXPECT_TRUE(j["blocks"]["rects"].empty());
}

TEST(CliBitmap, SavePltExportsAtTheTargetPrecision) {
    TempDir dir;
    // 1016 units read at a precision of 1016 per inch are one inch. At the target precision of
    // 1000 that inch becomes 1000 units, the end point expected below.
    const std::string plot = dir.Write("line.plt", "IN;SP1;PU0,0;PD1016,0;SP0;");
    const CliRun run = RunCli({"save", plot, dir.File("out.plt"), "--plt", "--precision", "1016",
                               "--target-precision", "1000", "--data-dir", dir.Path()});
    ASSERT_EQ(run.nStatus, 0) << run.strErr;
    EXPECT_EQ(nlohmann::json::parse(run.strOut)["type"], "plot");
    const std::string out = dir.Read("out.plt");
    // Only this stretch of the output is compared; what stands before and after it is left open.
    EXPECT_NE(out.find("SP1;\nLT;\nPU0.00000000 0.00000000;\nPD1000.00000000 0.00000000;\nSP0;"), std::string::npos)
        << out;
}

TEST(CliBitmap, SaveRefusals) {
    TempDir dir;
    struct Case {
        std::vector<std::string> args;
        int nStatus;
    };
    // The first three command lines are complete and fail while being carried out, so they give 1.
    // The last lacks the output file and gives 2.
    for (const Case& c : {Case{{"save", Fixture("rgb24.bmp"), dir.File("a.plt"), "--plt"}, 1},
                          Case{{"save", Fixture("rgb24.bmp"), dir.File("no/folder/a.carve")}, 1},
                          Case{{"save", dir.File("missing.bmp"), dir.File("b.carve")}, 1},
                          Case{{"save", Fixture("rgb24.bmp")}, 2}}) {
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--data-dir", dir.Path()});
        const CliRun run = RunCli(args);
        // Reads the extended list: the last case has only two arguments of its own, and args[2]
        // exists there because --data-dir was appended.
        EXPECT_EQ(run.nStatus, c.nStatus) << args[2];
        EXPECT_FALSE(run.strErr.empty());
    }
    // The refused plot export must not leave a file behind.
    EXPECT_FALSE(PathExists(dir.File("a.plt")));
}

}  // namespace
