#include "cli/cli_context.h"
#include "cli/document_json.h"
#include "cli/param_sets.h"
#include "engine/document/corvexa_doc.h"
#include "engine/model/pen_list.h"

void AddOpenCommand(CLI::App& app, CliContext& ctx) {
    CLI::App* cmd = app.add_subcommand("open", "Open a file as the program does and print the document as JSON");
    struct Options {
        std::string strFile;
        bool bParams = false;
        int nPrecision = 0;
        bool bDxfAnnotations = false;
        bool bDxfText = false;
        std::vector<std::string> sets;
    };
    auto opts = std::make_shared<Options>();
    cmd->add_option("FILE", opts->strFile, "File to open; without it, the empty start-up document")->check(NonEmpty());
    cmd->add_flag("--params", opts->bParams, "Add the 457 parameter records");
    cmd->add_option("--precision", opts->nPrecision,
                    "Units per inch of a plot file: 1000, 1016 or another whole number (default: the stored setting)")
        ->check(CLI::PositiveNumber);
    cmd->add_flag("--dxf-annotations", opts->bDxfAnnotations, "DXF: output the annotations (dimensions)");
    cmd->add_flag("--dxf-text", opts->bDxfText, "DXF: output the text as outlines");
    AddSetOption(cmd, opts->sets);
    cmd->callback([&ctx, opts] {
        const std::vector<ParamSet> sets = ParseParamSets(opts->sets);
        ctx.Startup();
        CCorvexaDoc doc;
        if (!opts->strFile.empty()) {
            CliPrompts prompts;
            prompts.m_nPrecision = opts->nPrecision;
            prompts.m_bDxfAnnotations = opts->bDxfAnnotations;
            prompts.m_bDxfText = opts->bDxfText;
            OpenOrThrow(doc, opts->strFile, prompts);
        }
        ApplyParamSets(doc, sets);
        PrintDocumentJson(DocumentToJson(doc, opts->bParams, false), doc.m_pPenList);
        ReleasePenListAtExit(&doc.m_pPenList);  // the process ends with the command
    });
}
