// corvexa-cli presets: the material library (list, show, save, rename, delete, export,
// import), and --preset on the job commands.
#include <algorithm>
#include <cstdio>

#include "cli/cli_context.h"
#include "cli/preset_option.h"
#include "engine/document/corvexa_doc.h"
#include "layout/number_text.h"

namespace {

constexpr int kGroupCount = 255;  // groups 1..255 of a picture

void PrintNotes(const std::vector<std::string>& notes) {
    for (const std::string& note : notes) std::fprintf(stderr, "corvexa-cli: note: %s\n", note.c_str());
}

// The data folder's library, its notes printed.
CPresetLibrary LoadLibrary() {
    CPresetLibrary lib;
    std::vector<std::string> notes;
    lib.Load(PresetLibraryPath(), notes);
    PrintNotes(notes);
    return lib;
}

void SaveOrThrow(CPresetLibrary& lib) {
    if (!lib.Save()) throw CliError("Cannot write the preset file \"" + lib.Path() + "\".");
}

// A name given on the command line: refused as a bad argument with its sentence.
void CheckName(const std::string& strName) {
    const std::string why = PresetNameProblem(strName);
    if (!why.empty()) throw CliBadArgument(why);
}

bool ReadNumber(const std::string& s, int* pValue) {
    if (s.empty() || s.size() > 9 || !std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    *pValue = ParseNumber<int>(s);
    return true;
}

}  // namespace

void AddPresetOptions(CLI::App* cmd, std::string& strPreset, std::string& strPresetTo) {
    cmd->add_option("--preset", strPreset, "Apply this preset of the material library (corvexa-cli presets list)");
    cmd->add_option("--preset-to", strPresetTo, "The records the preset goes to: pen:N,... | group:N,... | whole");
}

std::vector<PresetTarget> ParsePresetTargets(const std::string& strPreset, const std::string& strTo) {
    if (strPreset.empty() != strTo.empty())
        throw CliBadArgument(strPreset.empty() ? "--preset-to needs --preset NAME." : "--preset needs --preset-to pen:N,..., group:N,... or whole.");
    std::vector<PresetTarget> targets;
    if (strTo.empty()) return targets;
    const auto bad = [&strTo] { return CliBadArgument("--preset-to " + strTo + ": expected pen:N,..., group:N,... or whole."); };
    std::optional<PresetTarget::Kind> kind;
    size_t nAt = 0;
    while (nAt <= strTo.size()) {
        const size_t nComma = std::min(strTo.find(',', nAt), strTo.size());
        std::string item = strTo.substr(nAt, nComma - nAt);
        nAt = nComma + 1;
        PresetTarget t;
        if (item == "whole") {
            t.nKind = PresetTarget::Kind::kWhole;
            kind.reset();
        } else {
            if (item.rfind("pen:", 0) == 0) {
                kind = PresetTarget::Kind::kPen;
                item = item.substr(4);
            } else if (item.rfind("group:", 0) == 0) {
                kind = PresetTarget::Kind::kGroup;
                item = item.substr(6);
            }
            if (!kind || !ReadNumber(item, &t.nNumber)) throw bad();
            t.nKind = *kind;
            if (t.nKind == PresetTarget::Kind::kGroup && (t.nNumber < 1 || t.nNumber > kGroupCount))
                throw CliBadArgument("--preset-to " + strTo + ": groups are numbered 1 to 255.");
        }
        targets.push_back(t);
    }
    return targets;
}

std::optional<PresetChoice> ReadPresetChoice(const std::string& strPreset, const std::string& strTo) {
    std::vector<PresetTarget> targets = ParsePresetTargets(strPreset, strTo);
    if (strPreset.empty()) return std::nullopt;
    const CPresetLibrary lib = LoadLibrary();
    const Preset* p = lib.Find(strPreset);
    if (p == nullptr) throw CliError("There is no preset named \"" + strPreset + "\" in \"" + lib.Path() + "\".");
    return PresetChoice{*p, std::move(targets)};
}

void ApplyPresetChoice(CCorvexaDoc& doc, const PresetChoice& choice) {
    for (const PresetTarget& t : choice.targets) {
        if (t.nKind == PresetTarget::Kind::kPen) {
            const bool bHas = t.nNumber < kParamRecordCount &&
                              std::any_of(doc.m_arrPenColors.begin(), doc.m_arrPenColors.end(),
                                          [&t](const PenColor& c) { return static_cast<int>(c.nPen) == t.nNumber; });
            if (!bHas) throw CliBadArgument("--preset-to: the document has no pen " + std::to_string(t.nNumber) + ".");
        } else if (doc.m_nDocKind != DocKind::Bitmap) {
            throw CliBadArgument("--preset-to: whole and group records belong to pictures; this document is a drawing.");
        }
    }
    std::vector<std::string> notes;
    for (const PresetTarget& t : choice.targets) {
        const int r = t.nNumber;
        const ParamUse use = t.nKind == PresetTarget::Kind::kPen ? ParamUse::kPen : ParamUse::kPicture;
        ApplyPreset(choice.preset, doc.m_pParams[r], doc.m_arrExtras[static_cast<size_t>(r)], use, notes);
    }
    PrintNotes(notes);
}

void AddPresetsCommand(CLI::App& app, CliContext& ctx) {
    CLI::App* presets = app.add_subcommand("presets", "The material library: named presets of engraving fields");
    presets->require_subcommand(1);

    presets->add_subcommand("list", "Print every preset of the library as a JSON array")->callback([&ctx] {
        ctx.Startup();
        const CPresetLibrary lib = LoadLibrary();
        nlohmann::json list = nlohmann::json::array();
        for (const Preset& p : lib.Presets()) list.push_back(PresetToJson(p));
        PrintJson(list.dump());
    });

    auto name = std::make_shared<std::string>();
    CLI::App* show = presets->add_subcommand("show", "Print one preset");
    show->add_option("NAME", *name, "The preset's name")->required();
    show->callback([&ctx, name] {
        ctx.Startup();
        const CPresetLibrary lib = LoadLibrary();
        const Preset* p = lib.Find(*name);
        if (p == nullptr) throw CliError("There is no preset named \"" + *name + "\".");
        PrintJson(PresetToJson(*p).dump());
    });

    auto saveName = std::make_shared<std::string>();
    auto fields = std::make_shared<std::vector<std::string>>();
    auto replace = std::make_shared<bool>(false);
    CLI::App* save = presets->add_subcommand("save", "Make (or with --replace, replace) a preset of FIELD=VALUE pairs");
    save->add_option("NAME", *saveName, "The preset's name: 1 to 100 characters, no \"/\"")->required();
    save->add_option("FIELD=VALUE", *fields, "Fields as --set names them: method=6 outlineSpeed=0.6 power=60 ...")
        ->required();
    save->add_flag("--replace", *replace, "Replace a preset of the same name");
    save->callback([&ctx, saveName, fields, replace] {
        ctx.Startup();
        CheckName(*saveName);
        Preset preset;
        preset.strName = *saveName;
        std::vector<std::string> notes;
        std::string err;
        if (!ParsePresetFields(*fields, preset.fields, notes, err)) throw CliBadArgument(err);
        PrintNotes(notes);
        CPresetLibrary lib = LoadLibrary();
        if (!lib.Put(preset, *replace, err)) throw CliError(lib.Find(*saveName) != nullptr ? err + " (--replace replaces it.)" : err);
        SaveOrThrow(lib);
        PrintJson(PresetToJson(*lib.Find(*saveName)).dump());
    });

    auto oldName = std::make_shared<std::string>();
    auto newName = std::make_shared<std::string>();
    CLI::App* rename = presets->add_subcommand("rename", "Give a preset another name");
    rename->add_option("NAME", *oldName, "The preset's name")->required();
    rename->add_option("NEW", *newName, "Its new name")->required();
    rename->callback([&ctx, oldName, newName] {
        ctx.Startup();
        CheckName(*newName);
        CPresetLibrary lib = LoadLibrary();
        std::string err;
        if (!lib.Rename(*oldName, *newName, err)) throw CliError(err);
        SaveOrThrow(lib);
        PrintJson(PresetToJson(*lib.Find(*newName)).dump());
    });

    auto delName = std::make_shared<std::string>();
    CLI::App* del = presets->add_subcommand("delete", "Remove a preset from the library");
    del->add_option("NAME", *delName, "The preset's name")->required();
    del->callback([&ctx, delName] {
        ctx.Startup();
        CPresetLibrary lib = LoadLibrary();
        std::string err;
        if (!lib.Remove(*delName, err)) throw CliError(err);
        SaveOrThrow(lib);
        PrintJson(nlohmann::json{{"deleted", *delName}, {"presets", lib.Presets().size()}}.dump());
    });

    auto exportFile = std::make_shared<std::string>();
    auto exportNames = std::make_shared<std::vector<std::string>>();
    CLI::App* exp = presets->add_subcommand("export", "Write presets (all, or those named) into a file to share");
    exp->add_option("FILE", *exportFile, "The file to write")->required()->check(NonEmpty());
    exp->add_option("NAME", *exportNames, "Presets to write (default: all)");
    exp->callback([&ctx, exportFile, exportNames] {
        ctx.Startup();
        const CPresetLibrary lib = LoadLibrary();
        std::string err;
        if (!lib.ExportTo(*exportFile, *exportNames, err)) throw CliError(err);
        PrintJson(nlohmann::json{{"file", *exportFile},
                                 {"presets", exportNames->empty() ? lib.Presets().size() : exportNames->size()}}
                      .dump());
    });

    auto importFile = std::make_shared<std::string>();
    CLI::App* imp = presets->add_subcommand("import", "Add the presets of a file (one of the same name is replaced)");
    imp->add_option("FILE", *importFile, "A file written by export")->required()->check(NonEmpty());
    imp->callback([&ctx, importFile] {
        ctx.Startup();
        CPresetLibrary lib = LoadLibrary();
        const size_t nBefore = lib.Presets().size();
        std::vector<std::string> notes;
        std::string err;
        if (!lib.ImportFrom(*importFile, notes, err)) throw CliError(err);
        PrintNotes(notes);
        SaveOrThrow(lib);
        PrintJson(nlohmann::json{{"file", *importFile}, {"added", lib.Presets().size() - nBefore},
                                 {"presets", lib.Presets().size()}}
                      .dump());
    });
}
