// Runs corvexa-cli as a user would and collects what it prints.
#pragma once

#include <string>
#include <vector>

struct CliRun {
    int nStatus = -1;    // exit status
    std::string strOut;  // standard output
    std::string strErr;  // standard error
};

// Runs the built corvexa-cli with args (no shell involved).
CliRun RunCli(const std::vector<std::string>& args);
