#include "engine/document/title.h"

#include <string_view>

#include "engine/text/interface_text.h"
#include "engine/text/texts_builtin.h"

namespace {

// ASCII lower case; other bytes (UTF-8 sequences included) stay as they are.
std::string LowerAscii(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

constexpr std::string_view kBaseName = "corvex";  // the template's document base name, lower-cased

}  // namespace

std::string DocumentTitle(const std::string& strTitle) {
    const std::string strLower = LowerAscii(strTitle);
    if (strLower.compare(0, kBaseName.size(), kBaseName) != 0) return strTitle;
    return IText(kOutputPageSegment, kOutDocument) + strLower.substr(kBaseName.size());
}
