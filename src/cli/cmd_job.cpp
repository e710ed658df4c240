#include <cstdio>
#include <future>
#include <string>

#include "cli/cli_context.h"
#include "cli/document_json.h"
#include "cli/job_options.h"
#include "engine/document/corvexa_doc.h"
#include "engine/job/photo_sweep.h"

void AddJobCommand(CLI::App& app, CliContext& ctx) {
    CLI::App* cmd = app.add_subcommand("job", "Build the job of a file as the output run does and print it as JSON");
    auto opts = std::make_shared<JobCliOptions>();
    AddJobOptions(cmd, *opts);
    cmd->callback([&ctx, opts] {
        ctx.Startup();
        CCorvexaDoc doc;
        std::future<std::string> pixelHash;  // ends before the document it reads
        BuildJobFromFile(doc, *opts, &pixelHash);
        // An empty pens list is a valid answer for a script; a person is told too.
        if (doc.m_pPenList == nullptr) std::fprintf(stderr, "corvexa-cli: %s\n", EmptyJobSentence(*opts).c_str());
        const std::string strPixelHash = pixelHash.valid() ? pixelHash.get() : std::string();
        Json j = DocumentToJson(doc, false, false, strPixelHash.empty() ? nullptr : &strPixelHash);
        const JobHeader& h = doc.m_JobHeader;
        j["header"] = Json{{"width", h.dWidth}, {"height", h.dHeight}, {"xOffset", h.dXOffset}, {"yOffset", h.dYOffset}};
        // The laser fields the link is handed, one entry per job pen in ring order;
        // only when some pen's record has one set.
        if (h.pExtension != nullptr) {
            Json laser = Json::array();
            for (const KS_PenLaser& l : doc.m_arrJobLaser)
                laser.push_back(Json{{"power", l.dPower},
                                     {"minPower", l.dMinPower},
                                     {"passes", l.nPasses},
                                     {"passDepth", l.dPassDepth},
                                     {"airAssist", l.bAirAssist},
                                     {"powerMode", l.bConstantPower}});
            j["laser"] = std::move(laser);
        }
        // Records worked by photo engraving: the processed picture's grid.
        Json photo = Json::array();
        for (int r = 0; r <= 255 && doc.m_nDocKind == DocKind::Bitmap; ++r) {
            if (!UsesPhotoEngraving(doc.m_arrExtras[static_cast<size_t>(r)].image)) continue;
            if (r > 0 && doc.m_pParams[r].nBlockCount == 0) continue;
            ImageGrid grid;
            if (PhotoGridOf(doc, r, &grid) != ImageProblem::kNone) continue;
            photo.push_back(Json{{"record", r},
                                 {"mode", ImageModeName(doc.m_arrExtras[static_cast<size_t>(r)].image.Mode())},
                                 {"pixels", Json::array({grid.nWidth, grid.nHeight})},
                                 {"mm", Json::array({grid.dWidthMm, grid.dHeightMm})},
                                 {"lineInterval", grid.dLineMm}});
        }
        j["photo"] = std::move(photo);
        PrintDocumentJson(j, doc.m_pPenList);
    });
}
