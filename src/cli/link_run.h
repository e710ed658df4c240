// What gcode and send share: the copy and feed options of the job header, and one
// call into the machine link that waits for its end while showing progress.
#pragma once

#include <functional>
#include <string>

#include <CLI/CLI.hpp>

#include "engine/document/link_loader.h"

struct CopyCliOptions {
    int nRows = 1;                 // --rows
    int nColumns = 1;              // --cols
    double dRowInterval = 0;       // --row-interval, millimetres (whole)
    double dColumnInterval = 0;    // --col-interval, millimetres (whole)
    long long nFeedCount = 0;      // --feed-count, 0..5 000 000
    double dFeedLength = 0;        // --feed-length, millimetres
    bool bCurrentPosition = false; // --current-position
    std::string strStartFrom;      // --start-from absolute|current|origin ("" absolute, or current with --current-position)
};

void AddCopyOptions(CLI::App* cmd, CopyCliOptions& opts);

// Writes the copies, feed and current-position words into the header.
void ApplyCopyOptions(const CopyCliOptions& opts, JobHeader& header);

// --port N or --machine NAME (a named machine of machine.ini, which runs on its port).
struct PortCliOptions {
    int nPort = 0;
    std::string strMachine;
};

// Adds --port and --machine; with bRequired one of them must be given.
void AddPortOptions(CLI::App* cmd, PortCliOptions& opts, bool bRequired);

// The port the options mean (0 when neither was given); throws CliError when both are
// given or no machine of machine.ini has the name (the sentence lists those there are).
int ResolvePort(LinkLibrary& lib, const PortCliOptions& opts);

// Loads libdravikon.so from beside the executable; throws CliError("Load Dll error: …").
void LoadLink(LinkLibrary& lib);

struct LinkOutcome {
    long long nTotal = 0;
    long long nDone = 0;
};

// Calls KS_DataProcess and waits for its last message; with bProgress a bar on
// standard error follows it. Ctrl+C, SIGTERM and SIGHUP stop the transfer (and the
// machine). Throws CliError with the link's sentence when the job fails or is stopped.
LinkOutcome RunLinkJob(LinkLibrary& lib, const LinkParams& params, const void* pData, bool bProgress);
// The same from line nFromLine of the program (0: the line the last stopped job was
// remembered at; -1: the whole job).
LinkOutcome RunLinkJobFrom(LinkLibrary& lib, const LinkParams& params, const void* pData, bool bProgress,
                           long long nFromLine);

// Starts a machine command (start() calls KS_Unlock, KS_Home, …) and waits for its
// last message 1126; returns its sentence, throws CliError with the reason. Stop
// signals stop it as they stop a transfer.
std::string RunMachineCommand(LinkLibrary& lib, const std::function<int32_t()>& start);

// The caller tag the command line puts in LinkParams.
LinkParams MakeLinkParams(uint32_t nSource, uint32_t nAnchor, bool bShortest);
// The start words of --start-from: the header's current-position word and the
// user-origin flag of LinkParams.nZero56.
void ApplyStartFrom(const CopyCliOptions& o, JobHeader& h, LinkParams& lp);
