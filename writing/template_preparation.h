#ifndef SLICEGRAFT_WRITING_TEMPLATE_PREPARATION_H
#define SLICEGRAFT_WRITING_TEMPLATE_PREPARATION_H

#include <cstddef>
#include <string>

#include "writing/pixel_module.h"
#include "writing/writing_status.h"

class DcmFileFormat;

namespace slicegraft {

// What the writer makes of the reference file: each file one output slice of
// its own plane (same-geometry mode), or a template for new slices
// (resliced mode).
enum class SliceUse { SameSlices, NewSlices };

// Makes a reference file ready for a writer that replaces its pixel data:
// - Compressed (encapsulated) pixel data give way to an uncompressed OW value
//   of sliceWords words for the writer to fill, and the file is then written
//   in explicit VR little endian, its new meta header naming that syntax.
//   Nothing is decoded: every word is the volume's. LossyImageCompression and
//   its ratio and method stay as the reference has them, since the grafted
//   attributes still describe the reference's pixels.
// - For NewSlices, a MOSAIC template stops declaring a mosaic, since the new
//   slices are single images: ImageType loses the value MOSAIC, and Siemens'
//   number of images in the mosaic (0019,100A), its mosaic acquisition times
//   (0019,1029) and the CSA image header (0029,1010), from which readers
//   de-mosaic whatever ImageType says, go. No other private element changes.
// A file prepared once is prepared: the next slice of a template finds
// nothing to do. Fails only when the new pixel value cannot be made.
OutputStatus prepareReferenceForOutput(DcmFileFormat& file, std::size_t sliceWords, SliceUse use);

// What both writers check and do before they replace a reference file's
// pixel data: refuses (naming the file as referenceName) a file that holds no
// data set, that is not single-sample 16-bit, or whose pixel data are still
// compressed once prepared; otherwise prepares it (prepareReferenceForOutput)
// and gives its pixel format as read before the preparation.
OutputStatus prepareReferenceFile(DcmFileFormat& file, const std::string& referenceName, std::size_t sliceWords,
                                  SliceUse use, PixelFormat& format);

}  // namespace slicegraft

#endif
