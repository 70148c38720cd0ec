// Writes preview pictures for the tests that read them back with Python:
//   preview_probe marker PATH           the picture of the marker case
//   preview_probe pattern PATH W H      a W × H picture, pixel (x, y) =
//                                       ((7x + 3y) mod 256, (x xor y) mod 256, (x·y) mod 256)
// Exit 0 when written, 1 with the reason on standard error when not, 2 on a
// wrong command line.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "preview/png_image.h"
#include "preview/preview_picture.h"
#include "preview/tests/preview_marker_case.h"

namespace slicegraft {

namespace {

constexpr int kByteMask = 0xFF;

RgbImage patternPicture(int width, int height)
{
    RgbImage picture(width, height, Rgb());
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.set(x, y,
                        {static_cast<std::uint8_t>((7 * x + 3 * y) & kByteMask),
                         static_cast<std::uint8_t>((x ^ y) & kByteMask),
                         static_cast<std::uint8_t>((x * y) & kByteMask)});
    return picture;
}

int report(const PreviewStatus& status)
{
    if (status.ok())
        return 0;
    std::fprintf(stderr, "%s\n", status.reason().c_str());
    return 1;
}

}  // namespace

}  // namespace slicegraft

using namespace slicegraft;

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "marker" && argc == 3)
        return report(writePreviewPicture(argv[2], markerCaseRows()));
    if (mode == "pattern" && argc == 5)
        return report(writePngFile(argv[2], patternPicture(std::atoi(argv[3]), std::atoi(argv[4]))));
    std::fprintf(stderr, "usage: preview_probe marker PATH | pattern PATH WIDTH HEIGHT\n");
    return 2;
}
