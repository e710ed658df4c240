#include "engine/util/text_buffer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/util/cores.h"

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

void TextBuffer::PutInBatches(size_t n, unsigned nShares, size_t nBatch,
                              const std::function<void(TextBuffer&, size_t, size_t)>& put) {
    if (nShares <= 1 || nBatch == 0) {
        put(*this, 0, n);
        return;
    }
    std::vector<std::string> aTexts(nShares);
    for (size_t nStart = 0; nStart < n; nStart += nShares * nBatch) {
        RunInShares(nShares, nShares, [&](size_t k0, size_t k1) {
            for (size_t k = k0; k < k1; ++k) {
                std::string& text = aTexts[k];
                text.clear();
                const size_t nBegin = std::min(n, nStart + k * nBatch);
                const size_t nEnd = std::min(n, nBegin + nBatch);
                if (nBegin == nEnd) continue;
                TextBuffer batch([&text](std::string_view block) {
                    text.append(block);
                    return true;
                });
                put(batch, nBegin, nEnd);
                batch.Flush();
            }
        });
        for (const std::string& text : aTexts) Put(text);
    }
}
