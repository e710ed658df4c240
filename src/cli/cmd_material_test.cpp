// corvexa-cli material-test: the test card of power and speed, as the program a job
// file would hold (or, with --project, as a project to open in the window).
#include <cstdio>
#include <filesystem>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "cli/cli_context.h"
#include "cli/job_options.h"
#include "cli/link_run.h"
#include "engine/document/corvexa_doc.h"
#include "engine/document/save_document.h"
#include "engine/document/test_card.h"
#include "engine/util/file_io.h"

void PrintJobProgram(const JobCliOptions& opts, const CopyCliOptions& copies, bool bEstimate);  // cmd_gcode.cpp

void AddMaterialTestCommand(CLI::App& app, CliContext& ctx) {
    CLI::App* cmd = app.add_subcommand(
        "material-test", "Print the program of a test card: a grid of squares, one per power and speed, labelled");
    struct Options {
        std::string strPower = "10:100:10";  // percent
        std::string strSpeed = "20:200:20";  // millimetres per second
        double dSize = 5.0;
        double dGap = 2.0;
        std::string strMode = "fill";
        std::string strProject;
        bool bEstimate = false;
        JobCliOptions job;
        CopyCliOptions copies;
    };
    auto o = std::make_shared<Options>();
    cmd->add_option("--power", o->strPower, "Powers in percent, FIRST:LAST:STEP (one column each)");
    cmd->add_option("--speed", o->strSpeed, "Speeds in millimetres per second, FIRST:LAST:STEP (one row each)");
    cmd->add_option("--size", o->dSize, "Side of a square, millimetres");
    cmd->add_option("--gap", o->dGap, "Gap between squares, millimetres");
    cmd->add_option("--mode", o->strMode, "fill: swept squares; line: their outlines")->check(CLI::IsMember({"fill", "line"}));
    cmd->add_option("--project", o->strProject, "Write the card as a project to open in the window instead");
    cmd->add_flag("--estimate", o->bEstimate, "Print the program's lines, lengths and running time as JSON instead");
    cmd->add_option("--anchor", o->job.nAnchor, "Anchor point 1..9 (default: the stored one)")->check(CLI::Range(1, 9));
    cmd->add_option("--order", o->job.strOrder, "Path order")->check(CLI::IsMember({"drawn", "shortest", "inner"}));
    cmd->callback([&ctx, o] {
        // Everything is checked before anything is built.
        TestCardSpec grid;
        std::string err;
        if (!ParseTestCardRange(o->strPower, kTestCardMaxSteps, grid.powers, err) ||
            !ParseTestCardRange(o->strSpeed, kTestCardMaxSteps, grid.speeds, err))
            throw CliBadArgument(err);
        grid.dSize = o->dSize;
        grid.dGap = o->dGap;
        grid.bFill = o->strMode == "fill";
        err = TestCardProblem(grid);
        if (!err.empty()) throw CliBadArgument(err);
        ctx.Startup();
        CCorvexaDoc doc;
        if (!BuildTestCard(grid, doc, err)) throw CliError(err);
        CliPrompts prompts;
        if (!o->strProject.empty()) {
            if (!SaveDocumentTo(doc, DocumentSaveSource(doc), o->strProject, SaveType::Project, prompts))
                throw CliError("Cannot write \"" + o->strProject + "\": " + prompts.m_strMessage);
            PrintJson(nlohmann::json{{"file", o->strProject}, {"squares", grid.powers.size() * grid.speeds.size()}}.dump());
            return;
        }
        // The card goes through the normal output as the project it would be saved as.
        std::error_code ec;
        std::string tmpDir = std::filesystem::temp_directory_path(ec).string();
        if (ec || tmpDir.empty()) tmpDir = "/tmp";
        std::string tmpl = tmpDir + "/corvexa-card-XXXXXX";
        const int fd = ::mkstemp(tmpl.data());
        if (fd < 0) throw CliError("Cannot make a temporary file in " + tmpDir + ".");
        ::close(fd);
        struct Remove {
            std::string path;
            ~Remove() { ::unlink(path.c_str()); }
        } remove{tmpl};
        if (!SaveDocumentTo(doc, DocumentSaveSource(doc), tmpl, SaveType::Project, prompts))
            throw CliError("The test card could not be written.");
        o->job.strFile = tmpl;
        o->job.nPrecision = 1016;
        PrintJobProgram(o->job, o->copies, o->bEstimate);
    });
}
