// The destination dialog without its window: where a finished job goes (to the
// machine, into a job file, or to the machine from a job file written earlier) and
// the current-position switch, recorded in the document's job header.
#pragma once

#include <cstdint>
#include <string>

#include "engine/params/page_controls.h"
#include "layout/job_blocks.h"

// What the dialog ends with.
enum class DestinationResult : int {
    None = -1,      // cancelled
    ToFile = 0,     // into the job file named in the header (destination 2)
    ToMachine = 1,  // to the machine (destination 0)
    FromFile = 2,   // from the job file named in the header
};

// The file dialogs' filter: job files, and G-code beside them (the same program,
// named as other G-code senders expect).
inline constexpr const char* kJobFileFilter = "out files(*.out)|*.out|G-code (*.nc *.gcode)|*.nc;*.gcode||";

// Where the job-file dialogs start: the drawing's folder and name with the job-file
// extension ("/w/plate.plt" gives "/w/plate.out"); "" for a document never saved.
std::string JobFileStartPath(const std::string& strDocPath);

class CDestinationModel {
public:
    // Opening: the switch from word 10 of the settings record; the header's
    // current-position word 1 when it is on, else 0. With an empty job only
    // "OutFromFile" and Cancel take clicks.
    void Open(JobHeader& header, bool bJobEmpty, const std::string& strSettingsPath);

    // The switch was clicked: the header's word becomes 1 (on) or 2 (off).
    void OnSwitch(bool bOn);
    // "Out": to the machine.
    DestinationResult OnOut();
    // "Saved" pressed: the destination becomes 2 before the save dialog opens.
    void OnSavedPressed();
    // The save dialog (bSaved) or the open dialog returned strPath. False with the
    // reason in strError when the name or the path does not fit its header field;
    // the dialog then stays open.
    bool OnFileChosen(bool bSaved, const std::string& strPath, std::string& strError);
    // Cancel: word 10 of the settings record becomes the switch.
    bool OnCancel(const std::string& strSettingsPath);

    bool m_bSwitch = false;
    bool m_bOutEnabled = true;     // 1099
    bool m_bSavedEnabled = true;   // 1059
    bool m_bSwitchEnabled = true;  // 1098
    // The switch as the dialog shows it.
    CheckState SwitchState() const { return {m_bSwitch, m_bSwitchEnabled}; }
    DestinationResult m_nResult = DestinationResult::None;

private:
    JobHeader* m_pHeader = nullptr;
};
