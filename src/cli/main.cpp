// corvexa-cli: the headless front end over the engine and the machine link.
#include <cstdio>

#include "cli/cli_context.h"
#include "gui/gui_support.h"

int main(int argc, char** argv) {
    SilenceQtMessages();
    CLI::App app{"Corvexa command line: open drawings, build jobs, write and send machine programs"};
    app.require_subcommand(1);
    app.fallthrough();
    CliContext ctx;
    app.add_option("--data-dir", ctx.strDataDir, "Folder of the settings and language files")->check(NonEmpty());

    AddVersionCommand(app, ctx);
    AddOpenCommand(app, ctx);
    AddSaveCommand(app, ctx);
    AddJobCommand(app, ctx);
    AddGcodeCommand(app, ctx);
    AddSendCommand(app, ctx);
    AddMachineCommands(app, ctx);
    AddParamsCommand(app, ctx);
    AddPresetsCommand(app, ctx);
    AddMaterialTestCommand(app, ctx);

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        if (e.get_exit_code() == 0) return app.exit(e);  // --help
        std::fprintf(stderr, "corvexa-cli: %s\n", e.what());
        return 2;
    } catch (const CliBadArgument& e) {
        std::fprintf(stderr, "corvexa-cli: %s\n", e.what());
        return 2;
    } catch (const CliError& e) {
        std::fprintf(stderr, "corvexa-cli: %s\n", e.what());
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "corvexa-cli: %s\n", e.what());
        return 1;
    }
    return 0;
}
