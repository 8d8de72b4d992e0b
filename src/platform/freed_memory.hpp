// How the process's allocator treats memory it frees.
#pragma once

namespace platform {

// Has the allocator keep large blocks and freed memory for the process's next allocations
// instead of mapping each large block afresh and handing freed memory back to the system. For
// a short-lived program that allocates and frees buffers of megabytes on many threads at once:
// every page mapped afresh is faulted in again on first use, and where page faults are dear (a
// virtual machine) that costs more than the work the buffers serve. A no-op where the
// allocator offers no such setting.
void keep_freed_memory();

} // namespace platform
