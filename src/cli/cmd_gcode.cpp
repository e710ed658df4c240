// corvexa-cli gcode: prints the program a job file would hold, written by the
// machine link itself.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "cli/cli_context.h"
#include "cli/job_options.h"
#include "cli/link_run.h"
#include "engine/document/corvexa_doc.h"
#include "engine/job/job_build.h"
#include "engine/job/photo_sweep.h"
#include "engine/job/placement.h"
#include "engine/settings/data_dir.h"
#include "engine/util/file_io.h"

namespace {

// The figures of the program the link would make for the document's job.
void PrintEstimate(LinkLibrary& lib, CCorvexaDoc& doc, bool bShortest, const CopyCliOptions& copies) {
    LinkParams lp = MakeLinkParams(0, doc.m_nAnchor, bShortest);
    ApplyStartFrom(copies, doc.m_JobHeader, lp);
    KS_JobEstimate est{};
    char why[512] = {};
    lib.pfnSetReceiver(nullptr, nullptr, g_strDataDir.c_str());
    const int32_t ok = lib.pfnEstimateJob(&lp, &doc.m_JobHeader, &est, why, sizeof why);
    CloseRings(doc.m_pPenList);
    if (ok == 0) throw CliError(why[0] != 0 ? why : "The running time could not be worked out.");
    nlohmann::ordered_json j = {
        {"lines", est.nLines}, {"cutMm", est.dCutMm}, {"travelMm", est.dTravelMm}, {"seconds", est.dSeconds}};
    // What the serial line must carry while the job runs.
    j["lineRate"] = {{"neededBytesPerSecond", std::round(est.dNeedBytesPerSecond)},
                     {"lineBytesPerSecond", est.dLineBytesPerSecond},
                     {"fits", est.dFittingSpeed == 0},
                     {"fittingSpeed", est.dFittingSpeed}};
    if (est.dFittingSpeed > 0)
        std::fprintf(stderr, "corvexa-cli: note: %s\n", LineRateText(est.dNeedBytesPerSecond, est.dLineBytesPerSecond, est.dFittingSpeed).c_str());
    PrintJson(j.dump());
}

}  // namespace

void PrintJobProgram(const JobCliOptions& opts, const CopyCliOptions& copies, bool bEstimate) {
    LinkLibrary lib;
    LoadLink(lib);
    CCorvexaDoc doc;
    BuildJobFromFile(doc, opts);
    RequireJobOutput(doc, opts);
    JobHeader& h = doc.m_JobHeader;
    ApplyCopyOptions(copies, h);
    if (bEstimate) {
        PrintEstimate(lib, doc, opts.strOrder == "shortest", copies);
        return;
    }
    std::error_code ec;
    std::string tmpDir = std::filesystem::temp_directory_path(ec).string();
    if (ec || tmpDir.empty()) tmpDir = "/tmp";
    std::string tmpl = tmpDir + "/corvexa-gcode-XXXXXX";
    const int fd = ::mkstemp(tmpl.data());
    if (fd < 0) throw CliError("Cannot make a temporary file in " + tmpDir + ".");
    ::close(fd);
    struct Remove {
        std::string path;
        ~Remove() { ::unlink(path.c_str()); }
    } remove{tmpl};
    if (tmpl.size() >= sizeof h.szFilePath) throw CliError("The temporary folder's path is too long for a job file.");
    h.nDestination = 2;
    std::strncpy(h.szFileName, "gcode.out", sizeof h.szFileName - 1);
    std::memset(h.szFilePath, 0, sizeof h.szFilePath);
    std::memcpy(h.szFilePath, tmpl.data(), tmpl.size());
    LinkParams lp = MakeLinkParams(0, doc.m_nAnchor, opts.strOrder == "shortest");
    ApplyStartFrom(copies, h, lp);
    RunLinkJob(lib, lp, &h, false);
    FILE* f = std::fopen(tmpl.c_str(), "rb");
    if (f == nullptr) throw CliError("The program could not be read back.");
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) std::fwrite(buf, 1, n, stdout);
    std::fclose(f);
    std::fflush(stdout);
}

void AddGcodeCommand(CLI::App& app, CliContext& ctx) {
    CLI::App* cmd = app.add_subcommand("gcode", "Build the job of a file and print the machine program a job file would hold");
    auto opts = std::make_shared<JobCliOptions>();
    auto copies = std::make_shared<CopyCliOptions>();
    auto estimate = std::make_shared<bool>(false);
    auto portOpts = std::make_shared<PortCliOptions>();
    auto output = std::make_shared<std::string>();
    AddJobOptions(cmd, *opts);
    AddCopyOptions(cmd, *copies);
    AddPortOptions(cmd, *portOpts, false);
    cmd->add_flag("--estimate", *estimate,
                  "Print the program's lines, cut and travel length (mm) and running time (s) as JSON instead of the program");
    cmd->add_option("-o,--output", *output,
                    "Write the program into this job file (any name: .out, .nc, .gcode…) instead of printing it");
    cmd->callback([&ctx, opts, copies, estimate, portOpts, output] {
        ctx.Startup();
        LinkLibrary lib;
        LoadLink(lib);
        const int port = ResolvePort(lib, *portOpts);  // the program is the one for that port's machine
        CCorvexaDoc doc;
        BuildJobFromFile(doc, *opts);
        RequireJobOutput(doc, *opts);
        JobHeader& h = doc.m_JobHeader;
        ApplyCopyOptions(*copies, h);
        if (port != 0) h.nPort = static_cast<uint32_t>(port);
        if (*estimate) {
            PrintEstimate(lib, doc, opts->strOrder == "shortest", *copies);
            return;
        }
        if (!output->empty()) {
            const std::string name = std::filesystem::path(*output).filename().string();
            if (name.empty() || name.size() >= sizeof h.szFileName)
                throw CliError("The job file's name \"" + name + "\" is empty or longer than " +
                               std::to_string(sizeof h.szFileName - 1) + " bytes.");
            if (output->size() >= sizeof h.szFilePath)
                throw CliError("The job file's path is longer than " + std::to_string(sizeof h.szFilePath - 1) + " bytes.");
            h.nDestination = 2;
            std::memset(h.szFileName, 0, sizeof h.szFileName);
            std::memset(h.szFilePath, 0, sizeof h.szFilePath);
            std::memcpy(h.szFileName, name.data(), name.size());
            std::memcpy(h.szFilePath, output->data(), output->size());
            LinkParams lp = MakeLinkParams(0, doc.m_nAnchor, opts->strOrder == "shortest");
            ApplyStartFrom(*copies, h, lp);
            const LinkOutcome out = RunLinkJob(lib, lp, &h, false);
            PrintJson("{\"file\": " + nlohmann::json(*output).dump() + ", \"lines\": " + std::to_string(out.nTotal) + "}");
            return;
        }
        std::error_code ec;
        std::string tmpDir = std::filesystem::temp_directory_path(ec).string();
        if (ec || tmpDir.empty()) tmpDir = "/tmp";
        std::string tmpl = tmpDir + "/corvexa-gcode-XXXXXX";
        const int fd = ::mkstemp(tmpl.data());
        if (fd < 0) throw CliError("Cannot make a temporary file in " + tmpDir + ".");
        ::close(fd);
        struct Remove {
            std::string path;
            ~Remove() { ::unlink(path.c_str()); }
        } remove{tmpl};
        if (tmpl.size() >= sizeof h.szFilePath) throw CliError("The temporary folder's path is too long for a job file.");
        h.nDestination = 2;
        std::strncpy(h.szFileName, "gcode.out", sizeof h.szFileName - 1);
        std::memset(h.szFilePath, 0, sizeof h.szFilePath);
        std::memcpy(h.szFilePath, tmpl.data(), tmpl.size());
        LinkParams lp = MakeLinkParams(0, doc.m_nAnchor, opts->strOrder == "shortest");
        ApplyStartFrom(*copies, h, lp);
        RunLinkJob(lib, lp, &h, false);
        FILE* f = std::fopen(tmpl.c_str(), "rb");
        if (f == nullptr) throw CliError("The program could not be read back.");
        char buf[65536];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) std::fwrite(buf, 1, n, stdout);
        std::fclose(f);
        std::fflush(stdout);
    });
}
