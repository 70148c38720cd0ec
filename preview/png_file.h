#ifndef SLICEGRAFT_PREVIEW_PNG_FILE_H
#define SLICEGRAFT_PREVIEW_PNG_FILE_H

#include <string>

#include "preview/preview_rgb_image.h"
#include "preview/preview_status.h"

namespace slicegraft {

// Writes image as an 8-bit RGB PNG (through libpng, loaded on the first
// call: png_library.h) at path. The file is
// written under a temporary name in path's folder and renamed to path only
// once it is whole and closed, so path holds either what it held before or
// the whole picture (not synced to the disk: after a system crash it may be
// empty); an interruption removes the temporary file as it removes an output
// slice's. What path names already is replaced only when it is an empty
// file, a PNG file or a symbolic link; a folder or any other file is refused.
// On failure the temporary file is removed and the status
// says why; libpng's errors come back as statuses and its warnings are
// dropped (nothing is printed).
PreviewStatus writePngFile(const std::string& path, const RgbImage& image);

}  // namespace slicegraft

#endif
