#include "engine/util/cores.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

unsigned UsableCores() noexcept {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        const int n = CPU_COUNT(&set);
        if (n > 0) return static_cast<unsigned>(n);
    }
    const unsigned n = std::thread::hardware_concurrency();
    return n > 0 ? n : 1;
}

void ParallelFor(size_t n, size_t nGrain, unsigned nMaxThreads, const std::function<void(size_t, size_t)>& fn) {
    if (n == 0) return;
    nGrain = std::max<size_t>(nGrain, 1);
    const size_t nBlocks = n / nGrain + (n % nGrain != 0 ? 1 : 0);
    const size_t nThreads = std::min<size_t>({nBlocks, nMaxThreads, UsableCores()});
    if (nThreads <= 1) {
        fn(0, n);
        return;
    }
    std::atomic<size_t> nNext{0};
    std::mutex mutex;
    std::exception_ptr error;
    auto work = [&] {
        for (;;) {
            const size_t k = nNext.fetch_add(1, std::memory_order_relaxed);
            if (k >= nBlocks) return;
            try {
                fn(k * nGrain, std::min(n, (k + 1) * nGrain));
            } catch (...) {
                const std::lock_guard lock(mutex);
                if (!error) error = std::current_exception();
                nNext.store(nBlocks, std::memory_order_relaxed);
                return;
            }
        }
    };
    std::vector<std::thread> aThreads;
    aThreads.reserve(nThreads - 1);
    for (size_t k = 1; k < nThreads; ++k) {
        try {
            aThreads.emplace_back(work);
        } catch (const std::system_error&) {
            break;  // the threads started, and this one, take every block
        }
    }
    work();
    for (std::thread& t : aThreads) t.join();
    if (error) std::rethrow_exception(error);
}
