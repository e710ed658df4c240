#include "engine/params/page_controls.h"

#include <algorithm>

void SortAsText(std::vector<std::string>& arrEntries) { std::stable_sort(arrEntries.begin(), arrEntries.end()); }

int FindEntry(const std::vector<std::string>& arrEntries, const std::string& strText) {
    const auto it = std::find(arrEntries.begin(), arrEntries.end(), strText);
    return it == arrEntries.end() ? -1 : static_cast<int>(it - arrEntries.begin());
}

