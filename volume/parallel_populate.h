#ifndef SLICEGRAFT_VOLUME_PARALLEL_POPULATE_H
#define SLICEGRAFT_VOLUME_PARALLEL_POPULATE_H

#include <cstddef>

// Has the kernel back a large, freshly allocated buffer with memory now, in
// pieces on several threads, instead of fault by fault as the buffer is first
// written: the page faults and the zeroing of a volume of hundreds of megabytes
// are most of the cost of loading it, and they run in parallel. The contents
// are not touched; without the kernel's support nothing happens and the pages
// arrive on first use as before.
void populateInParallel(void* buffer, std::size_t bytes);

#endif
