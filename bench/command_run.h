// Whole processes for the benchmarks that compare corvexa-cli with the tools users
// run instead: one fresh process per run, its standard output to /dev/null.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

extern char** environ;

struct ProcessRun {
    double dSeconds = -1;   // wall time; -1 when the program did not start
    int nStatus = -1;       // exit status; -1 when it did not exit normally
    double dPeakMiB = 0;    // the process's peak resident size
};

inline ProcessRun RunProcess(const std::string& strProgram, const std::vector<std::string>& args) {
    ProcessRun out;
    std::vector<std::string> copy = args;
    std::string program = strProgram;
    std::vector<char*> argv{program.data()};
    for (std::string& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    const auto t0 = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const bool bStarted = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    if (!bStarted) return out;
    int status = 0;
    rusage ru{};
    wait4(pid, &status, 0, &ru);
    out.dSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    out.nStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    out.dPeakMiB = static_cast<double>(ru.ru_maxrss) / 1024.0;  // kilobytes on Linux
    return out;
}
