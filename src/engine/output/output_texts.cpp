#include "engine/output/output_texts.h"

#include <vector>

#include "engine/text/added_texts.h"
#include "engine/text/interface_text.h"

namespace {

std::string Fill(const std::string& text, std::initializer_list<std::string> args) {
    const std::vector<std::string> values(args);
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 1 < text.size() && text[i + 1] >= '1' && text[i + 1] <= '9') {
            const size_t k = static_cast<size_t>(text[i + 1] - '1');
            if (k < values.size()) out += values[k];
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

}  // namespace

std::string OutputTextFormat(int nEntry, std::initializer_list<std::string> args) {
    return Fill(IText(kOutputSegment, nEntry), args);
}

std::string RunTextFormat(int nEntry, std::initializer_list<std::string> args) {
    return Fill(IText(kRunSegment, nEntry), args);
}
