// How many processor cores this process may run on.
#pragma once

// The cores the process is allowed to use (its affinity), at least 1.
unsigned UsableCores() noexcept;
