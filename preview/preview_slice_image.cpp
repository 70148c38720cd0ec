/*
 * Accepts a stored slice only when its plane is usable and it holds exactly one word per pixel, so
 * an index below rows × columns stays inside words.
 */
#include "preview/preview_slice_image.h"

#include <string>

namespace slicegraft {

PreviewStatus checkSliceImage(const PreviewSliceImage& image, const char* what)
{
    PreviewStatus plane = checkSlicePlane(image.plane, what);
    if (!plane.ok())
        return plane;
    // The cast makes this a std::size_t product; 512 × 512 asks for 262144 words.
    const std::size_t pixelCount = static_cast<std::size_t>(image.plane.rows) * image.plane.columns;
    if (image.words.size() != pixelCount)
        return PreviewStatus::failed(PreviewFailure::Inconsistent,
                                     std::string(what) + " holds " + std::to_string(image.words.size()) +
                                         " words for " + std::to_string(pixelCount) + " pixels");
    return PreviewStatus::done();
}

}  // namespace slicegraft
