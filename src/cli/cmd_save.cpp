#include <cstdio>

#include "cli/cli_context.h"
#include "cli/document_json.h"
#include "cli/param_sets.h"
#include "engine/document/corvexa_doc.h"
#include "engine/document/open_document.h"
#include "engine/document/save_document.h"
#include "engine/model/pen_list.h"
#include "engine/util/file_io.h"

void AddSaveCommand(CLI::App& app, CliContext& ctx) {
    CLI::App* cmd = app.add_subcommand("save", "Open a file and save it as a project, or export it as a plot file");
    struct Options {
        std::string strFile;
        std::string strOut;
        bool bPlt = false;
        int nPrecision = 0;
        int nTargetPrecision = 0;
        bool bDxfAnnotations = false;
        bool bDxfText = false;
        std::vector<std::string> sets;
    };
    auto opts = std::make_shared<Options>();
    cmd->add_option("FILE", opts->strFile, "File to open")->required()->check(NonEmpty());
    cmd->add_option("OUT", opts->strOut, "File to write")->required()->check(NonEmpty());
    cmd->add_flag("--plt", opts->bPlt, "Export the drawing as a plain plot file instead of a project");
    cmd->add_option("--target-precision", opts->nTargetPrecision,
                    "Units per inch of the exported plot file (default: the stored setting)")
        ->check(CLI::Range(1, 1000000));
    cmd->add_option("--precision", opts->nPrecision, "Units per inch of a plot file being opened (default: the stored setting)")
        ->check(CLI::Range(1, 1000000));
    cmd->add_flag("--dxf-annotations", opts->bDxfAnnotations, "DXF: output the annotations");
    cmd->add_flag("--dxf-text", opts->bDxfText, "DXF: output the text");
    AddSetOption(cmd, opts->sets);
    cmd->callback([&ctx, opts] {
        const std::vector<ParamSet> sets = ParseParamSets(opts->sets);
        ctx.Startup();
        CCorvexaDoc doc;
        CliPrompts prompts;
        prompts.m_nPrecision = opts->nPrecision;
        prompts.m_bDxfAnnotations = opts->bDxfAnnotations;
        prompts.m_bDxfText = opts->bDxfText;
        OpenOrThrow(doc, opts->strFile, prompts);
        if (opts->bPlt && doc.m_nDocKind != DocKind::Vector)
            throw CliError("\"" + opts->strFile + "\" is a picture; only vector drawings can be exported as plot files");
        ApplyParamSets(doc, sets);
        if (opts->bPlt && !sets.empty())
            std::fprintf(stderr, "corvexa-cli: note: a plot file keeps no pen records; save a project, or use "
                                 "corvexa-cli params set to keep them.\n");
        prompts.m_nPrecision = opts->nTargetPrecision;
        prompts.m_strMessage.clear();
        const SaveType type = opts->bPlt ? SaveType::Plot : SaveType::Project;
        if (!SaveDocumentTo(doc, DocumentSaveSource(doc), opts->strOut, type, prompts))
            throw CliError("Cannot write \"" + opts->strOut + "\"" +
                           (prompts.m_strMessage.empty() ? std::string(".") : ": " + prompts.m_strMessage));
        ReleasePenListAtExit(&doc.m_pPenList);  // the process ends with the command
        PrintJson(Json{{"file", opts->strOut},
                       {"type", opts->bPlt ? "plot" : "project"},
                       {"kind", static_cast<int>(doc.m_nDocKind)},
                       {"bytes", FileSize(opts->strOut)}}
                      .dump());
    });
}
