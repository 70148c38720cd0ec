#ifndef SLICEGRAFT_PREVIEW_PNG_IMAGE_H
#define SLICEGRAFT_PREVIEW_PNG_IMAGE_H

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "preview/preview_status.h"

namespace slicegraft {

// The preview picture as bytes, and its PNG file.

struct Rgb {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
};

inline bool operator==(const Rgb& a, const Rgb& b)
{
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

// An 8-bit RGB picture, row by row from the top, three bytes a pixel.
// Drawing outside it is clipped.
class RgbImage {
public:
    RgbImage() = default;
    RgbImage(int width, int height, Rgb fill) { reset(width, height, fill); }

    // A picture of width × height pixels (none when either is not positive), all fill.
    void reset(int width, int height, Rgb fill)
    {
        width_ = width > 0 && height > 0 ? width : 0;
        height_ = width_ > 0 ? height : 0;
        pixels_.assign(static_cast<std::size_t>(width_) * height_ * kChannels, fill.red);
        if (!(fill.green == fill.red && fill.blue == fill.red))
            for (std::size_t k = 0; k < pixels_.size(); k += kChannels)
                put(k, fill);
    }

    int width() const { return width_; }
    int height() const { return height_; }
    bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }

    void set(int x, int y, Rgb colour)
    {
        if (contains(x, y))
            put(offset(x, y), colour);
    }
    Rgb at(int x, int y) const
    {
        if (!contains(x, y))
            return Rgb();
        const std::size_t k = offset(x, y);
        return {pixels_[k], pixels_[k + 1], pixels_[k + 2]};
    }
    void fillRectangle(int x, int y, int width, int height, Rgb colour)
    {
        const long long top = std::max<long long>(y, 0);
        const long long bottom = std::min<long long>(static_cast<long long>(y) + height, height_);
        const long long left = std::max<long long>(x, 0);
        const long long right = std::min<long long>(static_cast<long long>(x) + width, width_);
        for (long long row = top; row < bottom; ++row)
            for (long long column = left; column < right; ++column)
                put(offset(static_cast<int>(column), static_cast<int>(row)), colour);
    }

    // The bytes of row y (width() × 3 of them); y must lie in the picture.
    const std::uint8_t* row(int y) const { return pixels_.data() + offset(0, y); }
    std::uint8_t* row(int y) { return pixels_.data() + offset(0, y); }

    static constexpr int kChannels = 3;

private:
    std::size_t offset(int x, int y) const { return (static_cast<std::size_t>(y) * width_ + x) * kChannels; }
    void put(std::size_t k, Rgb colour)
    {
        pixels_[k] = colour.red;
        pixels_[k + 1] = colour.green;
        pixels_[k + 2] = colour.blue;
    }

    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint8_t> pixels_;
};

// Writes image as an 8-bit RGB PNG (through libpng, loaded on the first
// call, not with the program: png_image.cpp) at path. The file is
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
