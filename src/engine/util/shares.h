// Independent pieces of work spread over a few threads.
#pragma once

#include <cstddef>
#include <functional>

// Runs work(k) once for every k in [0, nShares), on up to nMaxThreads threads (this
// one among them, never more than the cores the process may use); each thread takes
// the next share not yet taken. The shares must not depend on one another, so that
// the result is the same whatever thread runs which. A thread that cannot be started
// leaves its part to the others. The first exception a share throws is thrown here
// once every thread has stopped (shares not yet begun are then skipped).
void RunShares(size_t nShares, unsigned nMaxThreads, const std::function<void(size_t)>& work);
