/*
 * Finds how many cores the process may use, derives a share count from it and cuts index ranges
 * into contiguous shares.
 */
#include "engine/util/cores.h"

#include <sched.h>

#include <algorithm>
#include <thread>

#include "engine/util/shares.h"

unsigned UsableCores() noexcept {
    cpu_set_t set;
    CPU_ZERO(&set);
    // The call can fail, for one when the kernel's CPU mask is larger than cpu_set_t; the hardware
    // count then stands in.
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        const int n = CPU_COUNT(&set);
        if (n > 0) return static_cast<unsigned>(n);
    }
    const unsigned n = std::thread::hardware_concurrency();
    return n > 0 ? n : 1;
}

void RunInShares(size_t n, unsigned nShares, const std::function<void(size_t, size_t)>& fn) {
    // Fewer items than shares would leave some shares empty. With n = 0, fn still runs once, on
    // (0, 0).
    if (nShares <= 1 || n < nShares) {
        fn(0, n);
        return;
    }
    // Neighbours compute the same bound, so no item is skipped or done twice: 10 items in 4 shares
    // split at 0, 2, 5, 7, 10.
    RunShares(nShares, nShares, [&](size_t k) { fn(n * k / nShares, n * (k + 1) / nShares); });
}

unsigned SharesFor(size_t n, size_t nParallel, unsigned nMost) noexcept {
    return n < nParallel ? 1 : std::min(nMost, UsableCores());
}
