#ifndef SLICEGRAFT_VOLUME_HUGE_PAGES_H
#define SLICEGRAFT_VOLUME_HUGE_PAGES_H

#include <cstddef>

// Asks the kernel to back a large, not yet touched buffer with huge pages
// where it can: a volume of hundreds of megabytes then costs a few hundred
// page faults instead of tens of thousands. Only advice: the contents and the
// buffer's use are unchanged, and where the advice is not available or not
// taken nothing happens.
void adviseHugePages(void* buffer, std::size_t bytes);

#endif
