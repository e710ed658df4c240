#include "engine/util/text_buffer.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <exception>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "layout/number_text.h"


void TextBuffer::PutFixed(double v, int nDecimals) {
    // Below 1e300 a finite value has at most 301 digits before the point.
    if (std::isfinite(v) && std::fabs(v) < 1e300 && nDecimals >= 0 && nDecimals <= 100) {
        char* p = Room(kMaxRoom);
        Done(std::to_chars(p, p + kMaxRoom, v, std::chars_format::fixed, nDecimals).ptr);
        return;
    }
    Put(FormatNumber(v, nDecimals));
}

void TextBuffer::PutInBatches(size_t n, unsigned nShares, size_t nBatch,
                              const std::function<void(TextBuffer&, size_t, size_t)>& put) {
    const size_t nBatches = nBatch == 0 ? 0 : (n + nBatch - 1) / nBatch;
    if (nShares <= 1 || nBatches <= 1) {
        put(*this, 0, n);
        return;
    }
    // Batch b is written into slot b % nSlots once the slot's text of batch b - nSlots
    // has been handed on; this thread hands the batches on in order.
    struct Slot {
        std::string text;
        size_t nNext = 0;    // the batch the slot takes next
        bool bReady = false;  // text holds batch nNext, not yet handed on
    };
    const size_t nThreads = std::min<size_t>(nShares, nBatches);
    std::vector<Slot> aSlots(nThreads + 1);
    for (size_t k = 0; k < aSlots.size(); ++k) aSlots[k].nNext = k;
    std::mutex m;
    std::condition_variable changed;
    std::atomic<size_t> next{0};
    bool bStop = false;
    std::exception_ptr pError;
    auto work = [&] {
        std::string* pText = nullptr;
        TextBuffer batch([&pText](std::string_view block) {
            pText->append(block);
            return true;
        });
        for (size_t b = next++; b < nBatches; b = next++) {
            Slot& slot = aSlots[b % aSlots.size()];
            {
                std::unique_lock lock(m);
                changed.wait(lock, [&] { return bStop || (slot.nNext == b && !slot.bReady); });
                if (bStop) return;
            }
            try {
                pText = &slot.text;
                slot.text.clear();
                put(batch, b * nBatch, std::min(n, (b + 1) * nBatch));
                batch.Flush();
            } catch (...) {
                const std::lock_guard lock(m);
                if (!pError) pError = std::current_exception();
                bStop = true;
                changed.notify_all();
                return;
            }
            const std::lock_guard lock(m);
            slot.bReady = true;
            changed.notify_all();
        }
    };
    std::vector<std::thread> aThreads;
    for (size_t t = 0; t < nThreads; ++t) {
        try {
            aThreads.emplace_back(work);
        } catch (const std::system_error&) {
            break;
        }
    }
    if (aThreads.empty()) {
        put(*this, 0, n);
        return;
    }
    try {
        for (size_t b = 0; b < nBatches; ++b) {
            Slot& slot = aSlots[b % aSlots.size()];
            {
                std::unique_lock lock(m);
                changed.wait(lock, [&] { return bStop || (slot.nNext == b && slot.bReady); });
                if (bStop) break;
            }
            // A batch is large: handed on as it stands rather than copied into this buffer.
            Flush();
            if (m_bOk && !m_sink(slot.text)) m_bOk = false;
            const std::lock_guard lock(m);
            slot.bReady = false;
            slot.nNext = b + aSlots.size();
            changed.notify_all();
        }
    } catch (...) {  // from the sink: the threads stop before it goes on
        {
            const std::lock_guard lock(m);
            if (!pError) pError = std::current_exception();
            bStop = true;
            changed.notify_all();
        }
    }
    for (std::thread& t : aThreads) t.join();
    if (pError) std::rethrow_exception(pError);
}
