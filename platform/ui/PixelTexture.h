#pragma once

#include "platform/core/Color.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Engine::UI {

// An image filled pixel by pixel by code (graphs, swatches) and drawn by the immediate-mode GUI pass.
// Pixel (0, 0) is the bottom-left one; reads and writes outside the image are ignored. Its version
// changes with every write, to a number no other state of any picture had, so that a drawer keeps
// its copy until the pixels change.
class PixelTexture {
public:
    // How the picture is sampled when drawn larger or smaller than it is: blended between pixels, or each
    // pixel a sharp block (graphs).
    enum class Filter { Bilinear, Point };
    Filter filter = Filter::Bilinear;

    PixelTexture(int width, int height, const Color& fill = Color::clear())
        : width_(width > 0 ? width : 1),
          height_(height > 0 ? height : 1),
          pixels_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), fill),
          version_(NextVersion()) {}

    int width() const { return width_; }
    int height() const { return height_; }

    void SetPixel(int x, int y, const Color& color) {
        if (!Inside(x, y)) return;
        pixels_[Index(x, y)] = color;
        version_ = NextVersion();
    }
    // Replaces every pixel in one write, rows from the bottom; a block of another size is ignored.
    void SetPixels(const std::vector<Color>& block) {
        if (block.size() != pixels_.size()) return;
        pixels_ = block;
        version_ = NextVersion();
    }
    Color GetPixel(int x, int y) const { return Inside(x, y) ? pixels_[Index(x, y)] : Color::clear(); }
    const std::vector<Color>& pixels() const { return pixels_; }
    std::uint64_t version() const { return version_; }

private:
    static std::uint64_t NextVersion() {
        static std::atomic<std::uint64_t> last{0};
        return ++last;
    }
    bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }
    std::size_t Index(int x, int y) const {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x);
    }

    int width_;
    int height_;
    std::vector<Color> pixels_;
    std::uint64_t version_;
};

}  // namespace Engine::UI
