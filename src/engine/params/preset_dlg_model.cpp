#include "engine/params/preset_dlg_model.h"

#include "engine/document/prompts.h"
#include "engine/text/added_texts.h"
#include "engine/text/interface_text.h"
#include "engine/text/texts_presets.h"

namespace {

std::string Text(int nEntry) { return IText(kPresetSegment, nEntry); }

std::string Joined(const std::vector<std::string>& lines) {
    std::string s;
    for (const std::string& line : lines) s += (s.empty() ? "" : "\n") + line;
    return s;
}

constexpr char kPresetFilter[] = "JSON (*.json)|*.json||";

}  // namespace

void CPresetDlgModel::Open(const std::string& strLibrary, ParamRecord* pRecords, RecordExtras* pExtras, int nCurrent,
                           std::vector<int> targets, ParamUse use, Prompts& prompts) {
    m_pRecords = pRecords;
    m_pExtras = pExtras;
    m_nCurrent = nCurrent >= 0 && nCurrent < kParamRecordCount ? nCurrent : -1;
    m_arrTargets.clear();
    for (int r : targets)
        if (r >= 0 && r < kParamRecordCount) m_arrTargets.push_back(r);
    m_use = use;
    m_bApplied = false;
    m_edName.strText.clear();
    std::vector<std::string> notes;
    m_lib.Load(strLibrary, notes);
    if (!notes.empty()) prompts.ShowMessage(Joined(notes));
    m_lbPresets.nCurSel = m_lib.Presets().empty() ? -1 : 0;
    Refresh();
}

void CPresetDlgModel::Refresh() {
    m_lbPresets.arrEntries.clear();
    for (const Preset& p : m_lib.Presets()) m_lbPresets.arrEntries.push_back(p.strName);
    if (m_lbPresets.nCurSel >= static_cast<int>(m_lbPresets.arrEntries.size()))
        m_lbPresets.nCurSel = static_cast<int>(m_lbPresets.arrEntries.size()) - 1;
    const bool bChosen = m_lbPresets.nCurSel >= 0;
    m_btnSave.bEnabled = m_nCurrent >= 0 && m_pRecords != nullptr;
    m_btnApply.bEnabled = bChosen && !m_arrTargets.empty() && m_pRecords != nullptr;
    m_btnRename.bEnabled = bChosen;
    m_btnDelete.bEnabled = bChosen;
    m_btnExport.bEnabled = !m_lib.Presets().empty();
}

void CPresetDlgModel::OnSelect(int nRow) {
    m_lbPresets.nCurSel = nRow >= 0 && nRow < static_cast<int>(m_lbPresets.arrEntries.size()) ? nRow : -1;
    if (m_lbPresets.nCurSel >= 0) m_edName.strText = m_lbPresets.arrEntries[static_cast<size_t>(nRow)];
    Refresh();
}

bool CPresetDlgModel::SaveLibrary(Prompts& prompts) {
    if (m_lib.Save()) return true;
    std::string s = Text(kTextPresetFileFailed);
    const size_t at = s.find("%1");
    if (at != std::string::npos) s.replace(at, 2, m_lib.Path());
    prompts.ShowMessage(s);
    return false;
}

void CPresetDlgModel::OnSaveCurrent(Prompts& prompts) {
    if (m_nCurrent < 0 || m_pRecords == nullptr) return;
    const RecordExtras none;
    Preset preset = PresetFromRecord(m_edName.strText, m_pRecords[m_nCurrent],
                                     m_pExtras != nullptr ? m_pExtras[m_nCurrent] : none);
    std::string err;
    if (!m_lib.Put(std::move(preset), true, err)) {
        prompts.ShowMessage(err);
        return;
    }
    SaveLibrary(prompts);
    m_lbPresets.nCurSel = FindEntry([this] {
        std::vector<std::string> names;
        for (const Preset& p : m_lib.Presets()) names.push_back(p.strName);
        return names;
    }(), m_edName.strText);
    Refresh();
}

void CPresetDlgModel::OnApply(Prompts& prompts) {
    if (m_lbPresets.nCurSel < 0 || m_pRecords == nullptr) {
        prompts.ShowMessage(Text(kTextPresetNothingSelected));
        return;
    }
    const Preset& preset = m_lib.Presets()[static_cast<size_t>(m_lbPresets.nCurSel)];
    std::vector<std::string> notes;
    RecordExtras scratch;
    for (int r : m_arrTargets) {
        std::vector<std::string> recordNotes;
        m_bApplied |= ApplyPreset(preset, m_pRecords[r], m_pExtras != nullptr ? m_pExtras[r] : scratch, m_use, recordNotes);
        if (notes.empty()) notes = recordNotes;  // the same for every target
    }
    if (!notes.empty()) prompts.ShowMessage(Joined(notes));
}

void CPresetDlgModel::OnRename(Prompts& prompts) {
    if (m_lbPresets.nCurSel < 0) return;
    std::string err;
    const std::string strOld = m_lib.Presets()[static_cast<size_t>(m_lbPresets.nCurSel)].strName;
    if (!m_lib.Rename(strOld, m_edName.strText, err)) {
        prompts.ShowMessage(err);
        return;
    }
    SaveLibrary(prompts);
    Refresh();
}

void CPresetDlgModel::OnDelete(Prompts& prompts) {
    if (m_lbPresets.nCurSel < 0) return;
    std::string err;
    const std::string strName = m_lib.Presets()[static_cast<size_t>(m_lbPresets.nCurSel)].strName;
    if (!m_lib.Remove(strName, err)) {
        prompts.ShowMessage(err);
        return;
    }
    SaveLibrary(prompts);
    Refresh();
}

void CPresetDlgModel::OnExport(Prompts& prompts) {
    std::string strPath = "presets-export.json";
    int nFilter = 0;
    if (!prompts.AskSavePath(kPresetFilter, strPath, nFilter)) return;
    std::string err;
    if (!m_lib.ExportTo(strPath, {}, err)) prompts.ShowMessage(err);
}

void CPresetDlgModel::OnImport(Prompts& prompts) {
    std::string strPath;
    if (!prompts.AskOpenPath(kPresetFilter, strPath)) return;
    std::vector<std::string> notes;
    std::string err;
    if (!m_lib.ImportFrom(strPath, notes, err)) {
        prompts.ShowMessage(err);
        return;
    }
    SaveLibrary(prompts);
    if (!notes.empty()) prompts.ShowMessage(Joined(notes));
    if (m_lbPresets.nCurSel < 0 && !m_lib.Presets().empty()) m_lbPresets.nCurSel = 0;
    Refresh();
}
