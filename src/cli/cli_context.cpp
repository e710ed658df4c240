#include "cli/cli_context.h"

#include <cstdio>

#include "engine/document/corvexa_doc.h"
#include "engine/document/open_document.h"
#include "engine/settings/data_dir.h"
#include "engine/settings/startup.h"
#include "gui/image_decoder_qt.h"
#include "gui/svg_renderer_qt.h"
#include "gui/text_outline_qt.h"

void CliContext::Startup() {
    std::string dir, error;
    if (!ResolveDataDir(strDataDir, dir, error)) throw CliError(error);
    RunStartupFiles(dir);
    InstallImageDecoder();
    InstallTextOutliner();
    InstallSvgRenderer();
}

void CliPrompts::ShowNote(const std::string& strText) { std::fprintf(stderr, "corvexa-cli: note: %s\n", strText.c_str()); }

void OpenOrThrow(CCorvexaDoc& doc, const std::string& strFile, CliPrompts& prompts) {
    if (!OpenDocumentFile(doc, strFile, prompts))
        throw CliError("Cannot open \"" + strFile + "\": " +
                       (prompts.m_strMessage.empty() ? "it holds no drawing" : prompts.m_strMessage));
    // What the opener said about a file it still opened (a project's damaged trailer).
    if (!prompts.m_strMessage.empty()) std::fprintf(stderr, "corvexa-cli: note: %s\n", prompts.m_strMessage.c_str());
    prompts.m_strMessage.clear();
    PrintNotes(doc);
}

void PrintNotes(CCorvexaDoc& doc) {
    for (const std::string& note : doc.m_arrNotes) std::fprintf(stderr, "corvexa-cli: note: %s\n", note.c_str());
    doc.m_arrNotes.clear();
}

CLI::Validator NonEmpty() {
    return CLI::Validator([](const std::string& s) { return s.empty() ? std::string("must not be empty") : std::string(); },
                          "NONEMPTY");
}

void PrintJson(const std::string& strJson) {
    std::fwrite(strJson.data(), 1, strJson.size(), stdout);
    std::fputc('\n', stdout);
}
