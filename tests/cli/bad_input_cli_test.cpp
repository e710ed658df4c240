// What corvexa-cli does with inputs that are not what they should be: every case
// ends, with one sentence and a status, and nothing on standard error but that.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "cli/run_cli.h"
#include "support/locale_env.h"
#include "support/temp_dir.h"

namespace {

size_t Lines(const std::string& s) { return static_cast<size_t>(std::count(s.begin(), s.end(), '\n')); }

constexpr char kPlot[] = "IN;SP1;PU0,0;PD100,0,100,100;PU;";

// A data directory whose start-up files exist.
std::string MadeDataDir(const TempDir& dir) {
    const std::string data = dir.File("data");
    EXPECT_EQ(RunCli({"--data-dir", data, "version"}).nStatus, 0);
    return data + "/";
}

}  // namespace

TEST(CliBadInput, EmptyFileOrDataDirIsABadArgument) {
    TempDir dir;
    const std::string plot = dir.Write("a.plt", kPlot);
    for (const auto& args : std::vector<std::vector<std::string>>{{"--data-dir", dir.Path(), "open", ""},
                                                                  {"--data-dir", "", "open", plot},
                                                                  {"open", plot, "--data-dir", ""},
                                                                  {"--data-dir", dir.Path(), "job", ""},
                                                                  {"--data-dir", dir.Path(), "save", plot, ""}}) {
        const CliRun run = RunCli(args);
        EXPECT_EQ(run.nStatus, 2) << args[2] << args[3];
        EXPECT_EQ(Lines(run.strErr), 1u) << run.strErr;
        EXPECT_TRUE(run.strOut.empty());
    }
}

TEST(CliBadInput, QtDiagnosticsStayOffStandardError) {
    TempDir dir;
    // Text outlines start QtGui, which complains of a missing runtime folder.
    const char* pszOld = std::getenv("XDG_RUNTIME_DIR");
    const std::string strOld = pszOld != nullptr ? pszOld : "";
    ::unsetenv("XDG_RUNTIME_DIR");
    const CliRun run =
        RunCli({"--data-dir", dir.Path(), "open", "--dxf-text", CORVEXA_FIXTURES "/dxf/ezdxf-layers-text.dxf"});
    if (pszOld != nullptr) ::setenv("XDG_RUNTIME_DIR", strOld.c_str(), 1);
    EXPECT_EQ(run.nStatus, 0);
    EXPECT_EQ(run.strErr, "");
}

TEST(CliBadInput, FilesThatAreNotRegularAreRefusedWithoutWaiting) {
    TempDir dir;
    const std::string data = MadeDataDir(dir);
    const std::string fifo = dir.File("pipe.plt");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    ASSERT_EQ(::symlink("/dev/zero", dir.File("zero.dxf").c_str()), 0);
    for (const std::string& file : {std::string("/dev/zero"), std::string("/dev/urandom"), fifo, dir.File("zero.dxf"),
                                    dir.Path(), std::string(CORVEXA_FIXTURES "/dxf/long-line.dxf")}) {
        const CliRun run = RunCli({"--data-dir", data, "open", file});
        EXPECT_EQ(run.nStatus, 1) << file;
        EXPECT_EQ(Lines(run.strErr), 1u) << run.strErr;
        EXPECT_NE(run.strErr.find("Cannot open \"" + file + "\": "), std::string::npos) << run.strErr;
    }
}

TEST(CliBadInput, DataFilesThatAreNotRegularReadAsMissing) {
    TempDir dir;
    const std::string data = MadeDataDir(dir);
    const std::string plot = dir.Write("a.plt", kPlot);
    // The English set chosen, its file a link to an endless device; the settings
    // record and the machine profile FIFOs.
    dir.Write("data/language", std::string("\x02\0\0\0", 4));
    for (const char* name : {"eng.txt", "InterfaceMsg", "machine.ini"}) ::unlink((data + name).c_str());
    ASSERT_EQ(::symlink("/dev/zero", (data + "eng.txt").c_str()), 0);
    for (const char* name : {"InterfaceMsg", "machine.ini"}) ASSERT_EQ(::mkfifo((data + name).c_str(), 0644), 0);
    const CliRun gcode = RunCli({"--data-dir", data, "gcode", plot});
    ASSERT_EQ(gcode.nStatus, 0) << gcode.strErr;
    EXPECT_NE(gcode.strOut.find("G1"), std::string::npos);
    struct stat st;
    ASSERT_EQ(::lstat((data + "machine.ini").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));  // left as it is, not replaced by defaults
    // The parameter store a FIFO: the document opens with the defaults.
    ::unlink((data + "RegMsg").c_str());
    ASSERT_EQ(::mkfifo((data + "RegMsg").c_str(), 0644), 0);
    const CliRun open = RunCli({"--data-dir", data, "open", plot});
    ASSERT_EQ(open.nStatus, 0) << open.strErr;
    EXPECT_EQ(nlohmann::json::parse(open.strOut)["anchor"], 3);
}

TEST(CliBadInput, EmptyJobIsNoSuccessForTheMachine) {
    TempDir dir;
    const std::string data = MadeDataDir(dir);
    const std::string plot = dir.Write("a.plt", kPlot);
    // A damaged store: every byte 0xFF. The document still opens as JSON.
    dir.Write("data/RegMsg", std::string(55000, '\xFF'));
    const CliRun open = RunCli({"--data-dir", data, "open", plot});
    ASSERT_EQ(open.nStatus, 0) << open.strErr;
    EXPECT_EQ(nlohmann::json::parse(open.strOut)["penColors"].size(), 1u);

    const CliRun job = RunCli({"--data-dir", data, "job", plot});
    ASSERT_EQ(job.nStatus, 0) << job.strErr;
    EXPECT_TRUE(nlohmann::json::parse(job.strOut)["pens"].empty());
    EXPECT_EQ(job.strErr, "corvexa-cli: The job of \"" + plot + "\" has nothing to output.\n");
    for (const char* cmd : {"gcode", "send"}) {
        std::vector<std::string> args = {"--data-dir", data, cmd, plot};
        if (std::string(cmd) == "send") args.insert(args.end(), {"--port", "1"});
        const CliRun run = RunCli(args);
        EXPECT_EQ(run.nStatus, 1) << cmd;
        EXPECT_EQ(run.strErr, job.strErr) << cmd;
        EXPECT_TRUE(run.strOut.empty()) << cmd;
    }
}

TEST(CliBadInput, StitchFileWithoutDrawingGivesTheReasonEverywhere) {
    const ScopedSystemLocale locale("zh_CN.UTF-8");
    TempDir dir;
    std::string dst = "LA:EMPTY";
    dst.resize(512, ' ');
    dst += std::string("\x00\x00\xF3", 3);
    const std::string file = dir.Write("empty.dst", dst);
    for (const auto& args : std::vector<std::vector<std::string>>{{"open", file},
                                                                  {"job", file},
                                                                  {"gcode", file},
                                                                  {"save", file, dir.File("out.carve")}}) {
        std::vector<std::string> full = {"--data-dir", dir.File("data")};
        full.insert(full.end(), args.begin(), args.end());
        const CliRun run = RunCli(full);
        EXPECT_EQ(run.nStatus, 1) << args[0];
        // "empty file!" in the language a fresh data folder starts with
        EXPECT_EQ(run.strErr, "corvexa-cli: Cannot open \"" + file + "\": \u7A7A\u6587\u4EF6!\n") << args[0];
    }
    // On an English system a fresh data folder speaks English, and keeps that choice.
    const ScopedSystemLocale english("en_GB.UTF-8");
    const CliRun run = RunCli({"--data-dir", dir.File("english"), "open", file});
    EXPECT_EQ(run.strErr, "corvexa-cli: Cannot open \"" + file + "\": empty file!\n");
    EXPECT_EQ(dir.Read("english/language"), std::string("\x02\0\0\0", 4));
}
