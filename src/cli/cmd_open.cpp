#include "cli/cli_context.h"
#include "cli/document_json.h"
#include "engine/document/corvexa_doc.h"
#include "engine/document/open_document.h"

void AddOpenCommand(CLI::App& app, CliContext& ctx) {
    CLI::App* cmd = app.add_subcommand("open", "Open a file as the program does and print the document as JSON");
    struct Options {
        std::string strFile;
        bool bParams = false;
    };
    auto opts = std::make_shared<Options>();
    cmd->add_option("FILE", opts->strFile, "File to open; without it, the empty start-up document");
    cmd->add_flag("--params", opts->bParams, "Add the 457 parameter records");
    cmd->callback([&ctx, opts] {
        ctx.Startup();
        CCorvexaDoc doc;
        if (!opts->strFile.empty()) {
            CliPrompts prompts;
            if (!OpenDocumentFile(doc, opts->strFile, prompts))
                throw CliError("Cannot open \"" + opts->strFile + "\": " + prompts.m_strMessage);
        }
        PrintJson(DocumentToJson(doc, opts->bParams).dump());
    });
}
