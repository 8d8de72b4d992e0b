// How many processor cores a piece of work may spread over without taking them from other
// programs.
#pragma once

namespace platform {

// The cores this process may run on (its affinity, as `taskset` or a container sets it), at
// least 1: fewer than the machine has where the process is confined to some of them.
unsigned usable_cores();

// The usable cores nothing else is running on at this moment, at least 1: the usable cores
// less their share of the threads the rest of the machine has running now. A workstation
// rendering on every core leaves one, the caller's own.
unsigned free_cores();

} // namespace platform
