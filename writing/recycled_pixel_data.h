#ifndef SLICEGRAFT_WRITING_RECYCLED_PIXEL_DATA_H
#define SLICEGRAFT_WRITING_RECYCLED_PIXEL_DATA_H

#include <memory>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcelem.h>

class DcmDataset;

namespace slicegraft {

// The pixel data of the file saved last, kept to become the next file's. A
// same-geometry slice overwrites every word of its file's pixel data, so the
// next file of the same size can take over the value that the last one
// filled instead of having a new one made, which the toolkit clears first:
// the clearing and the stores into memory just cleared cost more than any
// other step of a slice but the copies into the page cache.
class RecycledPixelData {
public:
    // Takes the pixel data out of dataset, whose file is dropped next, when
    // they are an uncompressed value in memory of VR OW; keeps nothing
    // otherwise.
    void keepFrom(DcmDataset& dataset);

    // Puts the kept pixel data in place of dataset's own when these are still
    // on disk, of VR OW or OB, and of exactly the kept length, and gives
    // their words (every one of which the caller overwrites); null, with
    // dataset unchanged, otherwise.
    Uint16* takeOver(DcmDataset& dataset);

private:
    std::unique_ptr<DcmElement> kept_;
};

}  // namespace slicegraft

#endif
