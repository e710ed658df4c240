// The material-presets dialog without its window: the library's list, the name edit,
// and what each button does to the library file and to the records the dialog was
// opened on (the sheet's working records, or the document's from the view).
#pragma once

#include <string>
#include <vector>

#include "engine/params/presets.h"
#include "engine/params/page_controls.h"

class Prompts;

// A push button: whether it takes a press.
struct ButtonState {
    bool bEnabled = true;
};

class CPresetDlgModel {
public:
    // Opens on the library file strLibrary and the record tables pRecords/pExtras
    // (457 entries each): nCurrent is the record "Save current" takes (-1 none),
    // targets the records "Apply" changes, use their kind. Load notes go to prompts.
    void Open(const std::string& strLibrary, ParamRecord* pRecords, RecordExtras* pExtras, int nCurrent,
              std::vector<int> targets, ParamUse use, Prompts& prompts);

    // The list: one entry per preset, in the library's order.
    void OnSelect(int nRow);
    void OnNameText(const std::string& strText) { m_edName.strText = strText; }
    // The buttons; each shows what went wrong (or what was not applied) through prompts.
    void OnSaveCurrent(Prompts& prompts);  // a preset of the current record named by the edit (replaces one of that name)
    void OnApply(Prompts& prompts);        // the chosen preset into every target record
    void OnRename(Prompts& prompts);       // the chosen preset takes the edit's name
    void OnDelete(Prompts& prompts);
    void OnExport(Prompts& prompts);       // every preset, into a file the save dialog names
    void OnImport(Prompts& prompts);       // the presets of a file the open dialog names

    ComboState m_lbPresets;  // the list (entries: names; nCurSel the chosen row)
    EditState m_edName;      // "Preset name:"
    ButtonState m_btnSave, m_btnApply, m_btnRename, m_btnDelete, m_btnExport;
    bool m_bApplied = false;  // Apply changed the target records
    const CPresetLibrary& Library() const { return m_lib; }

private:
    void Refresh();
    bool SaveLibrary(Prompts& prompts);

    CPresetLibrary m_lib;
    ParamRecord* m_pRecords = nullptr;
    RecordExtras* m_pExtras = nullptr;
    int m_nCurrent = -1;
    std::vector<int> m_arrTargets;
    ParamUse m_use = ParamUse::kPen;
};
