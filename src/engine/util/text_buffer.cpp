#include "engine/util/text_buffer.h"

#include <cmath>
#include <cstdio>
#include <string>

void TextBuffer::PutFixed(double v, int nDecimals) {
    // Below 1e300 a finite value has at most 301 digits before the point.
    if (std::isfinite(v) && std::fabs(v) < 1e300 && nDecimals >= 0 && nDecimals <= 100) {
        char* p = Room(kMaxRoom);
        Done(std::to_chars(p, p + kMaxRoom, v, std::chars_format::fixed, nDecimals).ptr);
        return;
    }
    const int n = std::snprintf(nullptr, 0, "%.*f", nDecimals, v);
    if (n <= 0) return;
    std::string text(static_cast<size_t>(n) + 1, '\0');
    std::snprintf(text.data(), text.size(), "%.*f", nDecimals, v);
    text.pop_back();
    Put(text);
}
