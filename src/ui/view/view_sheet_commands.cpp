// The view's parameter-sheet commands: whole settings (the pen sheet of a vector
// drawing, the general settings of a picture), group settings and import settings,
// with what reaches the document on OK and what Cancel restores.
#include "engine/document/corvexa_doc.h"
#include "engine/document/prompts.h"
#include "engine/job/photo_sweep.h"
#include "engine/params/sheet_results.h"
#include "engine/text/added_texts.h"
#include "engine/text/interface_text.h"
#include "engine/text/texts_presets.h"
#include "engine/view/view_commands.h"
#include "ui/app/commands.h"
#include "ui/params/group_sheet.h"
#include "ui/params/plt_sheet.h"
#include "ui/params/preset_dlg.h"
#include "ui/params/whole_sheet.h"
#include "ui/view/corvexa_view.h"

namespace {
QString Caption(int nSegment) { return QString::fromStdString(IText(nSegment, 0)); }
}  // namespace

CPltSheet& CCorvexaView::PltSheet() {
    if (!m_pPltSheet) m_pPltSheet = std::make_unique<CPltSheet>(this);
    return *m_pPltSheet;
}

CWholeSheet& CCorvexaView::WholeSheet() {
    if (!m_pWholeSheet) m_pWholeSheet = std::make_unique<CWholeSheet>(this);
    return *m_pWholeSheet;
}

CGroupSheet& CCorvexaView::GroupSheet() {
    if (!m_pGroupSheet) m_pGroupSheet = std::make_unique<CGroupSheet>(this);
    return *m_pGroupSheet;
}

bool CCorvexaView::OnSheetCommand(int nId) {
    switch (nId) {
    case ID_WHOLE_SETTINGS: OnWholeSettings(); return true;
    case ID_GROUP_SETTINGS: OnGroupSettings(); return true;
    case ID_IMPORT_SETTINGS: OnImportSettings(); return true;
    case ID_APPLY_PRESET: OnApplyPreset(); return true;
    default: return false;
    }
}

bool CCorvexaView::UpdateSheetCommand(int nId, bool& bEnabled) const {
    switch (nId) {
    case ID_WHOLE_SETTINGS:
    case ID_GROUP_SETTINGS:
    case ID_IMPORT_SETTINGS:
    case ID_APPLY_PRESET: {
        CommandState state;
        ViewCommandState(m_model, nId, state);
        bEnabled = state.bEnabled;
        return true;
    }
    default: return false;
    }
}

void CCorvexaView::RunPenSheet(bool bLimit) {
    TakeStoreChanges(m_model);
    std::vector<PenColor> saved = m_model.PenColors();
    CPltSheet& sheet = PltSheet();
    sheet.setWindowTitle(Caption(0));
    sheet.SetPrompts(m_pPrompts);
    if (sheet.Run(m_model)) {
        CommitPenSheet(m_model, bLimit);
        viewport()->update();
    } else {
        RevertPenSheet(m_model, std::move(saved));
    }
}

void CCorvexaView::OnWholeSettings() {
    CCorvexaDoc& doc = Doc();
    if (doc.m_nDocKind == DocKind::Vector) {
        RunPenSheet(true);
    } else if (doc.m_nDocKind == DocKind::Bitmap) {
        CWholeSheet& sheet = WholeSheet();
        sheet.setWindowTitle(Caption(1));
        sheet.SetImageDocument(&doc);
        const bool bOk = sheet.Run(doc.m_pParams[0], doc.m_arrExtras[0], doc.m_pBmpInfo.get());
        UpdateShownPicture(doc);  // the method may have changed what is shown
        if (bOk) viewport()->update();
    }
}

void CCorvexaView::OnImportSettings() {
    if (Doc().m_nDocKind != DocKind::Bitmap || m_model.PenColors().empty()) return;
    RunPenSheet(false);
}

void CCorvexaView::OnApplyPreset() {
    CCorvexaDoc& doc = Doc();
    if (doc.m_nDocKind == DocKind::None) return;
    TakeStoreChanges(m_model);
    bool bPicture = false;
    const std::vector<int> targets = PresetTargets(m_model, &bPicture);
    QuietPrompts quiet;
    Prompts& prompts = m_pPrompts != nullptr ? *m_pPrompts : quiet;
    if (targets.empty()) {  // a drawing without a selection of paths under the pointer
        prompts.ShowMessage(IText(kPresetSegment, kTextPresetNoPathsUnder));
        return;
    }
    CPresetDlg dlg(prompts, this);
    const int nCurrent = targets.empty() ? -1 : targets.front();
    if (dlg.Run(doc.m_pParams.get(), doc.m_arrExtras.data(), nCurrent, targets,
                bPicture ? ParamUse::kPicture : ParamUse::kPen)) {
        CommitPresetTargets(m_model, targets);
        viewport()->update();
    }
}

void CCorvexaView::OnGroupSettings() {
    CCorvexaDoc& doc = Doc();
    if (doc.m_nDocKind != DocKind::Bitmap) return;
    if (m_model.PrepareGroupSelection()) viewport()->update();
    CGroupSheet& sheet = GroupSheet();
    sheet.setWindowTitle(Caption(2));
    if (sheet.Run(m_model, m_model.GroupList())) {
        CommitGroupSheet(m_model, sheet.Model().Pairs());
    } else {
        RevertGroupSheet(m_model);
    }
    m_model.GroupList().clear();
}
