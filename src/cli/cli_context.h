// What every corvexa-cli subcommand shares: the data directory option, the start-up
// file steps and the way errors leave the program.
#pragma once

#include <stdexcept>
#include <string>

#include <CLI/CLI.hpp>

#include "engine/document/prompts.h"

class CCorvexaDoc;

// An error that ends the command: its text goes to standard error, exit status 1.
class CliError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A bad argument found after the options were read (a --set key the document does
// not have, a malformed value): its text goes to standard error, exit status 2.
class CliBadArgument : public CliError {
public:
    using CliError::CliError;
};

struct CliContext {
    std::string strDataDir;  // --data-dir, before or after the subcommand

    // Resolves the data directory and runs the start-up file steps; throws CliError
    // when the directory cannot be used.
    void Startup();
};

// The command line's answers to the engine's questions: fixed values from options;
// messages become the error of the command.
class CliPrompts : public Prompts {
public:
    void ShowMessage(const std::string& strText) override { m_strMessage = strText; }
    void ShowNote(const std::string& strText) override;
    int AskPrecision(int nStored) override { return m_nPrecision > 0 ? m_nPrecision : nStored; }
    bool AskDxfOptions(bool& bAnnotations, bool& bText) override {
        bAnnotations = m_bDxfAnnotations;
        bText = m_bDxfText;
        return true;
    }

    int m_nPrecision = 0;           // --precision; 0 = the stored setting
    bool m_bDxfAnnotations = false; // --dxf-annotations
    bool m_bDxfText = false;        // --dxf-text
    std::string m_strMessage;       // the last message the engine showed
};

// Opens strFile into doc as the document opener does; throws CliError naming the file
// and the reason when it does not open.
void OpenOrThrow(CCorvexaDoc& doc, const std::string& strFile, CliPrompts& prompts);

// Prints, once each, the notes of what opening doc could not take (extra fields of its
// records), one "corvexa-cli: note: ..." line each on standard error.
void PrintNotes(CCorvexaDoc& doc);

// Refuses an empty value, which would otherwise stand for a default.
CLI::Validator NonEmpty();

// Prints JSON text and a line feed on standard output.
void PrintJson(const std::string& strJson);

// Subcommands; each adds itself to app and runs through the context.
void AddVersionCommand(CLI::App& app, CliContext& ctx);
void AddOpenCommand(CLI::App& app, CliContext& ctx);
void AddSaveCommand(CLI::App& app, CliContext& ctx);
void AddJobCommand(CLI::App& app, CliContext& ctx);
void AddGcodeCommand(CLI::App& app, CliContext& ctx);
void AddSendCommand(CLI::App& app, CliContext& ctx);
void AddMachineCommands(CLI::App& app, CliContext& ctx);  // unlock, home, status
void AddParamsCommand(CLI::App& app, CliContext& ctx);
void AddPresetsCommand(CLI::App& app, CliContext& ctx);  // the material library
void AddMaterialTestCommand(CLI::App& app, CliContext& ctx);  // the test card
