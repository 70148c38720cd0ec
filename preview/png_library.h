#ifndef SLICEGRAFT_PREVIEW_PNG_LIBRARY_H
#define SLICEGRAFT_PREVIEW_PNG_LIBRARY_H

#include <png.h>

#include "preview/preview_status.h"

namespace slicegraft {

// The libpng functions that writePngFile calls. libpng is loaded when the
// first picture is written, not with the program: a run without a preview
// loads no library that it does not use. The types are those of the
// installed png.h, and the library loaded is the one of its soname.
struct PngLibrary {
    decltype(&png_create_write_struct) createWriteStruct = nullptr;
    decltype(&png_create_info_struct) createInfoStruct = nullptr;
    decltype(&png_destroy_write_struct) destroyWriteStruct = nullptr;
    decltype(&png_get_error_ptr) getErrorPointer = nullptr;
    decltype(&png_set_longjmp_fn) setLongjmpFunction = nullptr;  // what png_jmpbuf expands to
    decltype(&png_longjmp) longjump = nullptr;
    decltype(&png_error) error = nullptr;
    decltype(&png_set_write_fn) setWriteFunction = nullptr;
    decltype(&png_set_IHDR) setHeader = nullptr;
    decltype(&png_set_compression_level) setCompressionLevel = nullptr;
    decltype(&png_set_filter) setFilter = nullptr;
    decltype(&png_write_info) writeInfo = nullptr;
    decltype(&png_write_row) writeRow = nullptr;
    decltype(&png_write_end) writeEnd = nullptr;
};

// The library's soname, from png.h ("libpng16.so.16").
const char* pngLibraryName();

// Loads libpng, once for the process; fails, with the loader's reason, when
// it or one of its functions cannot be found.
PreviewStatus loadPngLibrary();

// The functions, once loadPngLibrary has succeeded.
const PngLibrary& pngLibrary();

}  // namespace slicegraft

#endif
