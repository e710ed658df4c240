// The import-precision dialog without its window: plotter units per inch of a plot
// file, 1000, 1016 or another whole number, remembered in word 7 of the settings
// record. The window shows the states and forwards the clicks and OK.
#pragma once

#include <string>

#include "engine/params/page_controls.h"

class CPrecisionModel {
public:
    enum Choice : int { k1000 = 0, k1016 = 1, kOther = 2 };

    // Opening: the stored precision chooses 1000, 1016 or "other" with its value; without
    // a settings record, 1000.
    void Open(const std::string& strSettingsPath);
    // A radio button was clicked.
    void OnChoice(int nChoice);
    // OK with the edit's text strOther: the choice's units per inch, limited to 1..2000,
    // into the word. False when the record could not be written.
    bool OnOk(const std::string& strOther, const std::string& strSettingsPath);
    // Units per inch of the choice (the edit's value, 0 for text that is no number).
    int UnitsPerInch() const;

    // The radio of choice nChoice and the edit as the dialog shows them. The edit keeps
    // the stored value for every choice; 1000 and 1016 only disable it, so choosing
    // "other" then OK keeps what was stored.
    CheckState ChoiceState(int nChoice) const { return {m_nChoice == nChoice, true}; }
    EditState OtherState() const { return {m_strOther, m_nChoice == kOther}; }

    int m_nChoice = k1000;
    std::string m_strOther = "1000";
};
