/*
 * Prints one line of JSON with the program's name, version and data directory; the callback calls
 * Startup before it reads g_strDataDir.
 */
#include "cli/cli_context.h"
#include "cli/document_json.h"
#include "engine/settings/data_dir.h"
#include "engine/version.h"

void AddVersionCommand(CLI::App& app, CliContext& ctx) {
    CLI::App* cmd = app.add_subcommand("version", "Print the program's version and its data directory");
    cmd->callback([&ctx] {
        ctx.Startup();
        PrintJson(Json{{"program", "corvexa"}, {"version", kCorvexaVersion}, {"dataDir", g_strDataDir}}.dump());
    });
}
