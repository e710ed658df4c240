// How many processor cores this process may run on, and work shared among them.
#pragma once

#include <cstddef>
#include <functional>

// The cores the process is allowed to use (its affinity), at least 1.
unsigned UsableCores() noexcept;

// Calls fn(nBegin, nEnd) for the blocks [k nGrain, (k + 1) nGrain) of [0, n), each
// once, on this thread and up to nMaxThreads - 1 others, never more than the usable
// cores or the blocks; the threads take the next block as they finish one, so the
// blocks must be independent of each other. One block, or no thread to be had, runs
// on this thread alone. The first exception fn throws stops the handing out of
// blocks and is thrown again here once every thread has finished.
void ParallelFor(size_t n, size_t nGrain, unsigned nMaxThreads, const std::function<void(size_t, size_t)>& fn);
