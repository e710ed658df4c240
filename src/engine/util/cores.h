// How many processor cores this process may run on, and work split among them.
#pragma once

#include <cstddef>
#include <functional>

// The cores the process is allowed to use (its affinity), at least 1.
unsigned UsableCores() noexcept;

// Runs fn(begin, end) over [0, n) in nShares contiguous shares, share k being
// [n k / nShares, n (k + 1) / nShares), through RunShares (shares.h) with up to
// nShares threads; returns when all are done. For work whose result does not depend
// on the split.
void RunInShares(size_t n, unsigned nShares, const std::function<void(size_t, size_t)>& fn);

// The shares for n items of walking work: one below nParallel items, else as many as
// the cores, at most nMost.
unsigned SharesFor(size_t n, size_t nParallel, unsigned nMost) noexcept;
