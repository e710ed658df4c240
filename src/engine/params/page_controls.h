// What a page model tells its dialog page about one control: the page shows these
// states after every handler and forwards the operator's changes back.
#pragma once

#include <string>
#include <vector>

// An edit: its text and whether it takes input.
struct EditState {
    std::string strText;
    bool bEnabled = true;
};

// A check box or a radio button.
struct CheckState {
    bool bChecked = false;
    bool bEnabled = true;
};

// A drop-down list: its entries in the order shown, the chosen one (-1 shows
// nothing) and whether it takes input; arrTips, when given, the tip of each entry.
struct ComboState {
    std::vector<std::string> arrEntries;
    std::vector<std::string> arrTips;
    int nCurSel = -1;
    bool bEnabled = true;
};

// Entries sorted as text, the way a sorted list keeps them ("10" before "2").
void SortAsText(std::vector<std::string>& arrEntries);

// Index of strText in the entries, -1 when it is not one of them.
int FindEntry(const std::vector<std::string>& arrEntries, const std::string& strText);
