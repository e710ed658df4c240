#include "engine/util/cores.h"

#include <sched.h>

#include <algorithm>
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

void RunInShares(size_t n, unsigned nShares, const std::function<void(size_t, size_t)>& fn) {
    if (nShares <= 1 || n < nShares) {
        fn(0, n);
        return;
    }
    std::vector<std::thread> aThreads;
    unsigned k = 1;
    for (; k < nShares; ++k) {
        try {
            aThreads.emplace_back(fn, n * k / nShares, n * (k + 1) / nShares);
        } catch (const std::system_error&) {
            break;
        }
    }
    fn(0, n / nShares);
    if (k < nShares) fn(n * k / nShares, n);
    for (std::thread& t : aThreads) t.join();
}

unsigned SharesFor(size_t n, size_t nParallel, unsigned nMost) noexcept {
    return n < nParallel ? 1 : std::min(nMost, UsableCores());
}
