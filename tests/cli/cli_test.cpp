/*
 * Runs the command-line program in-process through RunCli and checks its status, standard output
 * and standard error against a temporary directory made for each test. Output is parsed as JSON
 * only after the status is asserted, since parsing anything else would throw. Status 1 stands for
 * a command that failed while running and 2 for a command line that could not be accepted.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <nlohmann/json.hpp>

#include "cli/run_cli.h"
#include "engine/util/file_io.h"
#include "support/temp_dir.h"

TEST(Cli, VersionMakesTheDataDirectory) {
    TempDir dir;
    const std::string data = dir.File("data");
    const CliRun run = RunCli({"--data-dir", data, "version"});
    ASSERT_EQ(run.nStatus, 0) << run.strErr;
    const auto j = nlohmann::json::parse(run.strOut);
    EXPECT_EQ(j["dataDir"], data + "/");
    std::string che1, other;
    ASSERT_TRUE(ReadWholeFile(data + "/che1.txt", che1));
    // The translated files come from the translations shipped with the program.
    for (const char* name : {"/che2.txt", "/jan.txt", "/eng.txt"}) {
        ASSERT_TRUE(ReadWholeFile(data + name, other));
        EXPECT_NE(other, che1);
    }
    // other still holds the last file of the loop, so eng.txt has to stay at the end of that list.
    EXPECT_NE(other.find("No0;[&File];"), std::string::npos);
    EXPECT_EQ(FileSize(data + "/InterfaceMsg"), 68);
    EXPECT_EQ(FileSize(data + "/RegMsg"), 55000);
    // The option also works after the subcommand.
    EXPECT_EQ(RunCli({"version", "--data-dir", data}).nStatus, 0);
}

TEST(Cli, OpenWithoutFilePrintsTheEmptyDocument) {
    TempDir dir;
    const CliRun run = RunCli({"open", "--data-dir", dir.Path(), "--params"});
    ASSERT_EQ(run.nStatus, 0) << run.strErr;
    const auto j = nlohmann::json::parse(run.strOut);
    EXPECT_EQ(j["kind"], 0);
    EXPECT_EQ(j["anchor"], 3);
    EXPECT_EQ(j["scaleDiv"], 1);
    EXPECT_TRUE(j["pens"].empty());
    EXPECT_TRUE(j["bitmap"].is_null());
    EXPECT_EQ(j["params"].size(), 457u);
    EXPECT_TRUE(j["blocks"]["rects"].empty());
}

TEST(Cli, ErrorsAreOneLineWithStatus) {
    TempDir dir;
    const CliRun missing = RunCli({"--data-dir", dir.Path(), "open", dir.File("nothing.plt")});
    EXPECT_EQ(missing.nStatus, 1);
    EXPECT_NE(missing.strErr.find("nothing.plt"), std::string::npos);
    EXPECT_EQ(std::count(missing.strErr.begin(), missing.strErr.end(), '\n'), 1);
    EXPECT_TRUE(missing.strOut.empty());

    EXPECT_EQ(RunCli({"--no-such-option"}).nStatus, 2);
    EXPECT_EQ(RunCli({}).nStatus, 2);

    // A regular file stands where a parent folder is needed, so the data directory cannot be
    // created. The command line itself is fine, hence status 1 and not 2.
    dir.Write("plain", "x");
    const CliRun bad = RunCli({"--data-dir", dir.File("plain/sub"), "version"});
    EXPECT_EQ(bad.nStatus, 1);
    EXPECT_NE(bad.strErr.find("data directory"), std::string::npos);
}
