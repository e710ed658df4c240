// Runs corvexa-cli as a user would and collects what it prints.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <sys/types.h>

struct CliRun {
    int nStatus = -1;    // exit status (128 + signal when killed)
    std::string strOut;  // standard output
    std::string strErr;  // standard error
};

// Runs the built corvexa-cli with args (no shell involved).
CliRun RunCli(const std::vector<std::string>& args);

// A corvexa-cli run in the background: signal it, then collect it.
class CliProcess {
public:
    explicit CliProcess(const std::vector<std::string>& args);
    ~CliProcess();
    pid_t Pid() const { return m_pid; }
    // Waits for the end and returns what it printed.
    CliRun Wait();

private:
    struct Files;
    std::unique_ptr<Files> m_files;
    pid_t m_pid = -1;
};
