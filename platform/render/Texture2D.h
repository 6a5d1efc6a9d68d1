#pragma once

#include "platform/core/Color.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace Engine::Render {

// Pixel layouts a texture can be asked for. Pixels are always kept as 8-bit RGBA; the format says what
// the picture holds and what a caller asked for.
enum class TextureFormat {
    RGB24 = 3,
    RGBA32 = 4,
    RG32 = 72,
};

// How the window samples a texture between its pixels.
enum class TextureFilter { Linear, Point };
// What a sample beyond the edge reads: the picture again, or the edge pixel.
enum class TextureAddressing { Repeat, Clamp };
// Whether the engine was asked to keep the texture compressed on the GPU, and how carefully. The pixels
// kept here stay RGBA either way; the state is recorded for the window and for tests.
enum class TextureCompression { None, NormalQuality, HighQuality };

// A 2D picture: size, RGBA pixels (rows from the bottom, as the screen counts), format, mip count,
// linear flag and sampling state. The window uploads it when its version changed. Textures are made and
// changed on the main thread.
class Texture2D {
public:
    static constexpr int kAllMips = -1;
    // The largest picture LoadImage decodes: pictures come from outside (downloads, caches), and
    // their size is checked from the header before pixels are allocated.
    static constexpr int MaxImageSide = 8192;
    static constexpr std::int64_t MaxImagePixels = 16'777'216;
    // At least one pixel and within both limits above.
    static bool FitsImageLimits(int width, int height);

    // A new texture is filled with opaque white.
    Texture2D(int width, int height, TextureFormat format = TextureFormat::RGBA32, int mipCount = kAllMips,
              bool linear = false);

    int width() const { return width_; }
    int height() const { return height_; }
    TextureFormat format() const { return format_; }
    int mipCount() const;
    bool linear() const { return linear_; }
    std::string name;

    Color32 GetPixel(int x, int y) const;
    void SetPixel(int x, int y, const Color32& color);
    const std::vector<Color32>& pixels() const { return pixels_; }
    // Replaces size and pixels (width * height of them, bottom row first); a mismatch is refused.
    bool SetPixels(int width, int height, std::vector<Color32> pixels);
    // Bumped by every change, so that a drawn copy knows when to upload again.
    std::uint64_t version() const { return version_; }

    // Decodes PNG or JPEG bytes: size, pixels and format become the image's. Anything else, or a picture
    // beyond the limits above, leaves the texture as it was and returns false, with the reason in
    // lastError().
    bool LoadImage(std::span<const std::uint8_t> bytes);
    const std::string& lastError() const { return lastError_; }
    // A PNG of the pixels (empty on failure).
    std::vector<std::uint8_t> EncodeToPNG() const;
    // False with the reason in `error` when the file cannot be written.
    bool WritePNG(const std::filesystem::path& file, std::string* error = nullptr) const;

    // Formats this platform keeps as they are; others are decompressed to RGBA on load.
    static bool SupportsTextureFormat(TextureFormat format);

    TextureFilter filter() const { return filter_; }
    void SetFilter(TextureFilter filter);
    TextureAddressing addressing() const { return addressing_; }
    void SetAddressing(TextureAddressing addressing);
    TextureCompression compression() const { return compression_; }
    // Recorded only: the pixels stay as they are. Asking again at another quality replaces the state.
    void SetCompression(TextureCompression quality);

    // Releases the pixels. The texture then reads as one transparent pixel, so a holder that still draws
    // it shows nothing and reads nothing out of range; later changes are ignored. A second call does
    // nothing.
    void Destroy();
    bool isDestroyed() const { return destroyed_; }

private:
    int width_, height_;
    TextureFormat format_;
    int mipCount_;
    bool linear_;
    std::vector<Color32> pixels_;
    std::uint64_t version_ = 1;
    std::string lastError_;
    TextureFilter filter_ = TextureFilter::Linear;
    TextureAddressing addressing_ = TextureAddressing::Repeat;
    TextureCompression compression_ = TextureCompression::None;
    bool destroyed_ = false;
};

}  // namespace Engine::Render
