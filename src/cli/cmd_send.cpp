// corvexa-cli send: streams a drawing's job, or a job file written earlier, to the
// machine on a port, with a progress bar on standard error.
#include <algorithm>
#include <cstring>

#include "cli/cli_context.h"
#include "cli/job_options.h"
#include "cli/link_run.h"
#include "engine/document/corvexa_doc.h"
#include "engine/output/job_file.h"

namespace {

bool IsJobFile(const std::string& path) {
    static const char* const kExt[] = {".out", ".gcode", ".nc", ".ngc", ".gc"};
    std::string lower = path;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const char* e : kExt) {
        const size_t n = std::strlen(e);
        if (lower.size() > n && lower.compare(lower.size() - n, n, e) == 0) return true;
    }
    return false;
}

}  // namespace

void AddSendCommand(CLI::App& app, CliContext& ctx) {
    CLI::App* cmd = app.add_subcommand("send", "Send a file's job, or a job file (.out), to the machine on a port");
    auto opts = std::make_shared<JobCliOptions>();
    auto copies = std::make_shared<CopyCliOptions>();
    auto portOpts = std::make_shared<PortCliOptions>();
    auto fromLine = std::make_shared<long long>(-1);
    auto resume = std::make_shared<bool>(false);
    AddJobOptions(cmd, *opts);
    AddCopyOptions(cmd, *copies);
    AddPortOptions(cmd, *portOpts, true);
    CLI::Option* from = cmd->add_option("--from-line", *fromLine,
                                        "Start the program at this line (of the program gcode prints, from 1), its "
                                        "state restored first")
                            ->check(CLI::Range(1LL, 1LL << 40));
    cmd->add_flag("--resume", *resume, "Go on from the line the last stopped send of this job was remembered at")
        ->excludes(from);
    cmd->callback([&ctx, opts, copies, portOpts, fromLine, resume] {
        const long long start = *resume ? 0 : *fromLine;
        ctx.Startup();
        if (portOpts->nPort == 0 && portOpts->strMachine.empty()) throw CliBadArgument("--port or --machine is required.");
        LinkLibrary lib;
        LoadLink(lib);
        const auto port = std::make_shared<int>(ResolvePort(lib, *portOpts));
        LinkOutcome out;
        if (IsJobFile(opts->strFile)) {
            JobHeader h;
            std::memset(&h, 0, sizeof h);
            h.nPort = static_cast<uint32_t>(*port);
            std::string image;
            const JobFileError err = ReadJobFileImage(opts->strFile, h, image);
            if (err == JobFileError::Gone) throw CliError("Cannot open \"" + opts->strFile + "\".");
            if (err == JobFileError::Empty) throw CliError("The job file \"" + opts->strFile + "\" is empty.");
            if (err == JobFileError::TooLarge) throw CliError("The job file \"" + opts->strFile + "\" is larger than 1 GiB.");
            if (err != JobFileError::None) throw CliError("Cannot read \"" + opts->strFile + "\".");
            LinkParams lp = MakeLinkParams(1, 0, false);
            lp.nImageLength = static_cast<uint32_t>(image.size());
            out = RunLinkJobFrom(lib, lp, image.data(), true, start);
        } else {
            CCorvexaDoc doc;
            BuildJobFromFile(doc, *opts);
            RequireJobOutput(doc, *opts);
            JobHeader& h = doc.m_JobHeader;
            ApplyCopyOptions(*copies, h);
            h.nDestination = 0;
            h.nPort = static_cast<uint32_t>(*port);
            LinkParams lp = MakeLinkParams(0, doc.m_nAnchor, opts->strOrder == "shortest");
            ApplyStartFrom(*copies, h, lp);
            // The job stays as it is until RunLinkJob has its last message: the link
            // writes a long program again while it streams instead of holding it.
            lp.nZero56 |= KS_JOB_KEPT;
            out = RunLinkJobFrom(lib, lp, &h, true, start);
        }
        PrintJson("{\"port\": " + std::to_string(*port) + ", \"lines\": " + std::to_string(out.nTotal) + "}");
    });
}
