#include <cstdio>

#include "cli/cli_context.h"
#include "cli/document_json.h"
#include "cli/param_sets.h"
#include "engine/document/corvexa_doc.h"
#include "engine/settings/data_dir.h"
#include "engine/settings/reg_msg.h"
#include "engine/settings/reg_msg_extra.h"
#include "engine/text/added_texts.h"
#include "engine/text/interface_text.h"
#include "engine/text/texts_builtin.h"
#include "engine/text/texts_checks.h"

namespace {

// The records as the store holds them, each with its own number (which the store does
// not keep: a record's place is its number).
void PrintParams(const CCorvexaDoc& doc) {
    Json params = Json::array();
    for (int i = 0; i < kParamRecordCount; ++i) {
        ParamRecord rec = doc.m_pParams[i];
        rec.nNo = static_cast<uint16_t>(i);
        params.push_back(ParamToJson(rec, &doc.m_arrExtras[static_cast<size_t>(i)]));
    }
    PrintJson(params.dump());
}

[[noreturn]] void StoreError(const std::string& strWhy) {
    throw CliError("Cannot write the parameter store \"" + g_strRegMsgPath + "\": " + strWhy + ".");
}

void Note(const std::string& strNote) {
    if (!strNote.empty()) std::fprintf(stderr, "corvexa-cli: note: %s\n", strNote.c_str());
}

}  // namespace

void AddParamsCommand(CLI::App& app, CliContext& ctx) {
    CLI::App* params = app.add_subcommand("params", "Show, set or reset the engraving parameters of the parameter store");
    params->require_subcommand(1);

    CLI::App* show = params->add_subcommand(
        "show", "Print the parameter store's 457 records, or those of FILE after opening it, as the JSON params array");
    auto file = std::make_shared<std::string>();
    show->add_option("FILE", *file, "Drawing, picture or project whose records to print (default: the store's)")
        ->check(NonEmpty());
    show->callback([&ctx, file] {
        ctx.Startup();
        CCorvexaDoc doc;
        if (file->empty()) {
            Note(doc.ReadParamsFromStore());
        } else {
            CliPrompts prompts;
            OpenOrThrow(doc, *file, prompts);
        }
        PrintNotes(doc);
        PrintParams(doc);
    });

    CLI::App* set = params->add_subcommand(
        "set", "Write pen records into the parameter store (the records a drawing opens with), then print them");
    auto sets = std::make_shared<std::vector<std::string>>();
    set->add_option("KEY=VALUE", *sets, "pen:N.FIELD=V, pen:N.color=#rrggbb or pen:N.name=TEXT (pens 1..8 for colours and names)")
        ->required();
    set->callback([&ctx, sets] {
        const std::vector<ParamSet> parsed = ParseParamSets(*sets, "");
        ctx.Startup();
        // One read-modify-write under the store's lock: a writer at the same time
        // waits, and neither loses the other's records.
        CCorvexaDoc doc;
        std::string why;
        bool bExtras = true;
        const bool ok = UpdateStore(g_strRegMsgPath, false, [&](std::string& image) {
            ReadParamSlots(image, doc.m_pParams.get());
            std::vector<PenColor> colors(8);
            for (int n = 1; n <= 8; ++n) {
                colors[n - 1].nPen = static_cast<uint32_t>(n);
                ReadColorRecord(image, n, &colors[n - 1].crColor, &colors[n - 1].strName);
            }
            ReadRegMsgExtra(RegMsgExtraPath(g_strRegMsgPath), doc.m_arrExtras.data(), doc.m_arrNotes);
            ApplyParamSetsToStore(doc.m_pParams.get(), doc.m_arrExtras.data(), colors, parsed);
            WriteParamSlots(image, doc.m_pParams.get());
            for (const PenColor& pc : colors) WriteColorRecord(image, static_cast<int>(pc.nPen), pc.crColor, pc.strName);
            bExtras = WriteRegMsgExtra(RegMsgExtraPath(g_strRegMsgPath), doc.m_arrExtras.data());
            return true;
        }, why);
        PrintNotes(doc);
        if (!ok) StoreError(why);
        if (!bExtras) StoreError(IText(kCheckSegment, kWhyUnwritable));
        CCorvexaDoc stored;
        Note(stored.ReadParamsFromStore());
        PrintNotes(stored);
        PrintParams(stored);
    });

    CLI::App* reset = params->add_subcommand("reset", "Write the parameter store's defaults, then print its records");
    reset->callback([&ctx] {
        ctx.Startup();
        std::string why;
        bool bExtras = true;
        if (!UpdateStore(g_strRegMsgPath, false, [&bExtras](std::string& image) {
                WriteRegMsgDefaults(image, IText(kPenColorSegment, kPenUnnamed));
                // The records' extra fields go back to unset with them.
                const RecordExtrasTable unset = MakeRecordExtrasTable();
                bExtras = WriteRegMsgExtra(RegMsgExtraPath(g_strRegMsgPath), unset.data());
                return true;
            }, why))
            StoreError(why);
        if (!bExtras) StoreError(IText(kCheckSegment, kWhyUnwritable));
        CCorvexaDoc doc;
        Note(doc.ReadParamsFromStore());
        PrintNotes(doc);
        PrintParams(doc);
    });
}
