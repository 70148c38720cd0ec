#ifndef SLICEGRAFT_VOLUME_PARALLEL_PIECES_H
#define SLICEGRAFT_VOLUME_PARALLEL_PIECES_H

#include <cstddef>
#include <functional>

// Runs step(begin, end) once for each piece of [0, count): pieces of a whole
// number of granules (the last takes the rest), at most one per processor up
// to a small limit, each on a thread of its own and the first on this one.
// A run shorter than two granules is one piece on this thread. The pieces
// share nothing but what step shares, so steps that write disjoint ranges give
// the result of one pass. A piece whose thread cannot be started runs on this
// thread. Returns once every piece has run.
void runInPieces(std::size_t count, std::size_t granule,
                 const std::function<void(std::size_t begin, std::size_t end)>& step);

#endif
