#include "engine/util/shares.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "engine/util/cores.h"

void RunShares(size_t nShares, unsigned nMaxThreads, const std::function<void(size_t)>& work) {
    std::atomic<size_t> next{0};
    std::atomic<bool> bStop{false};
    std::mutex m;
    std::exception_ptr pError;
    auto run = [&] {
        for (size_t k = next++; k < nShares && !bStop; k = next++) {
            try {
                work(k);
            } catch (...) {
                const std::lock_guard<std::mutex> lock(m);
                if (!pError) pError = std::current_exception();
                bStop = true;
            }
        }
    };
    const size_t nThreads = std::min<size_t>({nShares, std::max(1u, nMaxThreads), UsableCores()});
    std::vector<std::thread> aThreads;
    for (size_t t = 1; t < nThreads; ++t) {
        try {
            aThreads.emplace_back(run);
        } catch (const std::system_error&) {
            break;
        }
    }
    run();
    for (std::thread& t : aThreads) t.join();
    if (pError) std::rethrow_exception(pError);
}
