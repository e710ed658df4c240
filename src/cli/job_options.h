// The options every job-building subcommand shares (job, gcode, send) and the step
// that opens a file and builds its job.
#pragma once

#include <future>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "engine/job/job_run.h"

class CCorvexaDoc;

struct JobCliOptions {
    std::string strFile;           // FILE
    int nPrecision = 0;            // --precision: plot units per inch; 0 = the stored setting
    bool bDxfAnnotations = false;  // --dxf-annotations
    bool bDxfText = false;         // --dxf-text
    int nAnchor = 0;               // --anchor 1..9; 0 = the document's
    std::string strOrder = "drawn";  // --order drawn|shortest|inner
    bool bMirror = false;          // --mirror
    std::string strEntry = "all";  // --entry all|group:N|pen:N (group:0 = all groups)
    bool bNoGroups = false;        // --no-groups
    std::vector<std::string> sets; // --set KEY=VALUE, applied after opening
    std::string strPreset;         // --preset NAME of the material library, applied after the sets
    std::string strPresetTo;       // --preset-to pen:N,...|group:N,...|whole
};

// Adds FILE and the job options to cmd.
void AddJobOptions(CLI::App* cmd, JobCliOptions& opts);

// The run options the command line asks for; throws CliError for a bad --entry.
JobRunOptions MakeJobRunOptions(const JobCliOptions& opts);

// Opens opts.strFile into doc (empty) and builds its job: the document then holds the
// placed job in m_pPenList and its header. Throws CliError when the file does not
// open or the entry does not exist. With pPixelHash the picture's SHA-256 is worked
// out beside the job's building (StartPixelHash).
void BuildJobFromFile(CCorvexaDoc& doc, const JobCliOptions& opts, std::future<std::string>* pPixelHash = nullptr);

// The sentence that says the job of opts.strFile has nothing to output.
std::string EmptyJobSentence(const JobCliOptions& opts);

// Throws CliError with that sentence when the built job in doc is empty (for the
// commands that would hand it to the machine link).
void RequireJobOutput(const CCorvexaDoc& doc, const JobCliOptions& opts);
