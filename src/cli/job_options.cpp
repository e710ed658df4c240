#include "cli/job_options.h"

#include <algorithm>

#include "cli/cli_context.h"
#include "cli/document_json.h"
#include "cli/param_sets.h"
#include "cli/preset_option.h"
#include "engine/document/corvexa_doc.h"
#include "engine/document/open_document.h"
#include "engine/job/photo_sweep.h"
#include "layout/number_text.h"

void AddJobOptions(CLI::App* cmd, JobCliOptions& opts) {
    cmd->add_option("FILE", opts.strFile, "Drawing or picture to build the job from")->required()->check(NonEmpty());
    cmd->add_option("--precision", opts.nPrecision, "Plot file units per inch (1000, 1016 or a whole number)")
        ->check(CLI::PositiveNumber);
    cmd->add_flag("--dxf-annotations", opts.bDxfAnnotations, "Read DXF dimensions and annotations");
    cmd->add_flag("--dxf-text", opts.bDxfText, "Read DXF texts as outlines");
    cmd->add_option("--anchor", opts.nAnchor, "Anchor point 1..9, row by row from the top left (default: the stored one)")
        ->check(CLI::Range(1, 9));
    cmd->add_option("--order", opts.strOrder, "Path order")->check(CLI::IsMember({"drawn", "shortest", "inner"}));
    cmd->add_flag("--mirror", opts.bMirror, "Mirror the job in x");
    cmd->add_option("--entry", opts.strEntry, "What to output: all, group:N (group:0 = all groups) or pen:N");
    cmd->add_flag("--no-groups", opts.bNoGroups, "Picture: leave the groups and imported pens out");
    AddSetOption(cmd, opts.sets);
    AddPresetOptions(cmd, opts.strPreset, opts.strPresetTo);
}

namespace {

bool ParseWhole(const std::string& s, int* pValue) {
    if (s.empty() || s.size() > 9 || !std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; })) return false;
    *pValue = ParseNumber<int>(s);
    return true;
}

}  // namespace

JobRunOptions MakeJobRunOptions(const JobCliOptions& opts) {
    JobRunOptions run;
    run.bIncludeGroups = !opts.bNoGroups;
    run.bMirror = opts.bMirror;
    run.nPathOrder = opts.strOrder == "inner" ? kOrderInner : opts.strOrder == "shortest" ? kOrderShortest : kOrderDrawn;
    run.bTakeDrawing = true;  // the command ends with its job: the drawing is not kept beside it
    const std::string& e = opts.strEntry;
    int n = 0;
    if (e == "all") {
        run.bEverything = true;
    } else if (e.rfind("group:", 0) == 0 && ParseWhole(e.substr(6), &n)) {
        run.bEverything = false;
        run.nEntryGroup = n;
    } else if (e.rfind("pen:", 0) == 0 && ParseWhole(e.substr(4), &n)) {
        run.bEverything = false;
        run.nEntryPen = n;
    } else {
        throw CliError("--entry must be all, group:N or pen:N, not \"" + e + "\"");
    }
    return run;
}

std::string EmptyJobSentence(const JobCliOptions& opts) {
    return "The job of \"" + opts.strFile + "\" has nothing to output.";
}

void RequireJobOutput(const CCorvexaDoc& doc, const JobCliOptions& opts) {
    if (doc.m_pPenList == nullptr) throw CliError(EmptyJobSentence(opts));
}

void BuildJobFromFile(CCorvexaDoc& doc, const JobCliOptions& opts, std::future<std::string>* pPixelHash) {
    const JobRunOptions run = MakeJobRunOptions(opts);
    const std::vector<ParamSet> sets = ParseParamSets(opts.sets);
    ParsePresetTargets(opts.strPreset, opts.strPresetTo);
    const std::optional<PresetChoice> preset = ReadPresetChoice(opts.strPreset, opts.strPresetTo);
    CliPrompts prompts;
    prompts.m_nPrecision = opts.nPrecision;
    prompts.m_bDxfAnnotations = opts.bDxfAnnotations;
    prompts.m_bDxfText = opts.bDxfText;
    OpenOrThrow(doc, opts.strFile, prompts);
    if (pPixelHash != nullptr) *pPixelHash = StartPixelHash(doc);  // the job only reads the pixels
    ApplyParamSets(doc, sets);
    if (preset) ApplyPresetChoice(doc, *preset);
    // Photo engraving settings that cannot be worked: their sentence, nothing built.
    if (const std::string why = CheckPhotoJob(doc); !why.empty()) throw CliError(why);
    if (opts.nAnchor != 0) doc.m_nAnchor = static_cast<uint8_t>(opts.nAnchor);

    // The drawing is taken over as the view takes it over when a document is shown.
    PenListHandle drawing(doc.m_pPenList);
    doc.m_pPenList = nullptr;
    const std::vector<PenColor> colors = doc.m_arrPenColors;
    const std::vector<BlockGroupPair> pairs = doc.m_arrGroupPairs;

    if (!run.bEverything) {
        if (run.nEntryPen >= 0 &&
            std::none_of(colors.begin(), colors.end(), [&](const PenColor& c) { return static_cast<int>(c.nPen) == run.nEntryPen; }))
            throw CliError("\"" + opts.strFile + "\" has no pen " + std::to_string(run.nEntryPen));
        if (run.nEntryGroup >= 0) {
            if (doc.m_nDocKind != DocKind::Bitmap) throw CliError("\"" + opts.strFile + "\" is not a picture and has no groups");
            const std::vector<int> groups = JobGroupList(doc);
            if (run.nEntryGroup > 0 && std::find(groups.begin(), groups.end(), run.nEntryGroup) == groups.end())
                throw CliError("\"" + opts.strFile + "\" has no group " + std::to_string(run.nEntryGroup));
        }
    }
    SetJobExtent(doc, drawing.Get());
    JobSource source;
    source.pPens = drawing.Get();
    source.pPenColors = &colors;
    source.pPairs = &pairs;
    RunJob(doc, source, run);
}
