/*
 * Keeps a picture in main memory as RGBA pixels, bottom row first, and converts it from PNG or
 * JPEG and to PNG through the stb libraries. Decoding checks the signature and the declared size
 * before it replaces the pixels, so a refused image changes nothing but the error text. Between
 * calls pixels_ holds width_ * height_ entries, which reading and encoding rely on. Changes raise
 * version_, by which a drawn copy learns that it is stale.
 */
#include "platform/render/Texture2D.h"

#include "platform/core/Debug.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <cerrno>
#include <cstring>
#include <fstream>

namespace Engine::Render {
namespace {

// Halving the longer side down to 1 gives as many levels as that side has binary digits: 256 x 64
// has 9, from 256 to 1.
int FullMipCount(int width, int height) { return std::bit_width(static_cast<unsigned>(std::max(width, height))); }

void AppendBytes(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(context);
    auto* bytes = static_cast<const std::uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}

}  // namespace

// Sizes below 1 become 1, so there is at least one pixel to read. The pixel count uses the clamped
// members, not the arguments, and the cast keeps the product from overflowing an int.
Texture2D::Texture2D(int width, int height, TextureFormat format, int mipCount, bool linear)
    : width_(std::max(width, 1)),
      height_(std::max(height, 1)),
      format_(format),
      mipCount_(mipCount),
      linear_(linear),
      pixels_(static_cast<std::size_t>(width_) * height_, Color32(255, 255, 255, 255)) {}

bool Texture2D::FitsImageLimits(int width, int height) {
    return width >= 1 && height >= 1 && width <= MaxImageSide && height <= MaxImageSide &&
           static_cast<std::int64_t>(width) * height <= MaxImagePixels;
}

// mipCount_ keeps the request as given; the answer is worked out from the current size, so
// kAllMips and too large a number both give the full chain, also after a resize.
int Texture2D::mipCount() const {
    const int full = FullMipCount(width_, height_);
    return mipCount_ < 1 || mipCount_ > full ? full : mipCount_;
}

// Outside coordinates read the nearest edge pixel, whereas SetPixel ignores them.
Color32 Texture2D::GetPixel(int x, int y) const {
    x = std::clamp(x, 0, width_ - 1);
    y = std::clamp(y, 0, height_ - 1);
    return pixels_[static_cast<std::size_t>(y) * width_ + x];
}

void Texture2D::SetPixel(int x, int y, const Color32& color) {
    if (destroyed_ || x < 0 || y < 0 || x >= width_ || y >= height_) return;
    pixels_[static_cast<std::size_t>(y) * width_ + x] = color;
    ++version_;
}

// A 4 x 2 picture needs exactly 8 pixels. On a mismatch nothing is touched and the version stays.
bool Texture2D::SetPixels(int width, int height, std::vector<Color32> pixels) {
    if (destroyed_ || width < 1 || height < 1 || pixels.size() != static_cast<std::size_t>(width) * height)
        return false;
    width_ = width;
    height_ = height;
    pixels_ = std::move(pixels);
    ++version_;
    return true;
}

bool Texture2D::LoadImage(std::span<const std::uint8_t> bytes) {
    if (destroyed_) {
        lastError_ = "texture destroyed";
        return false;
    }
    if (bytes.empty() || bytes.size() > static_cast<std::size_t>(INT32_MAX)) {
        lastError_ = "no image data";
        return false;
    }
    const int length = static_cast<int>(bytes.size());
    int w = 0, h = 0, channels = 0;
    // Only the two formats the game ships and downloads; stb would also take BMP, GIF and others.
    const bool png = length >= 8 && std::memcmp(bytes.data(), "\x89PNG\r\n\x1a\n", 8) == 0;
    const bool jpeg = length >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF;
    if (!png && !jpeg) {
        lastError_ = "not a PNG or JPEG image";
        return false;
    }
    // The header's size decides before any pixel memory is taken: a small file can declare a picture
    // of gigabytes.
    if (stbi_info_from_memory(bytes.data(), length, &w, &h, &channels) && !FitsImageLimits(w, h)) {
        lastError_ = "image of " + std::to_string(w) + " x " + std::to_string(h) + " pixels is larger than " +
                     std::to_string(MaxImageSide) + " on a side or " + std::to_string(MaxImagePixels) +
                     " pixels in all";
        Debug::LogError("Texture2D: " + lastError_);
        return false;
    }
    // stb delivers the top row first by default; the flip gives the bottom-first rows kept here.
    // The setting applies to the calling thread.
    stbi_set_flip_vertically_on_load_thread(1);
    // The final 4 asks for RGBA whatever the file holds; channels still reports the file's own
    // count.
    stbi_uc* data = stbi_load_from_memory(bytes.data(), length, &w, &h, &channels, 4);
    if (!data) {
        lastError_ = std::string("image not decoded: ") + stbi_failure_reason();
        return false;
    }
    if (!FitsImageLimits(w, h)) {  // a header stb could not read ahead of decoding
        stbi_image_free(data);
        lastError_ = "image of " + std::to_string(w) + " x " + std::to_string(h) + " pixels is too large";
        Debug::LogError("Texture2D: " + lastError_);
        return false;
    }
    // The old pixels go before the new ones are taken, so no more than the decoder's buffer and the
    // texture's own copy are alive at once.
    std::vector<Color32>().swap(pixels_);
    pixels_.resize(static_cast<std::size_t>(w) * h);
    // Color32 is exactly four bytes, as asserted in EncodeToPNG, so the decoded bytes can be
    // copied as they are.
    std::memcpy(pixels_.data(), data, pixels_.size() * 4);
    stbi_image_free(data);
    width_ = w;
    height_ = h;
    // Two channels are grey with alpha and four are colour with alpha; one and three carry no
    // alpha.
    format_ = channels == 2 || channels == 4 ? TextureFormat::RGBA32 : TextureFormat::RGB24;
    lastError_.clear();
    ++version_;
    return true;
}

std::vector<std::uint8_t> Texture2D::EncodeToPNG() const {
    static_assert(sizeof(Color32) == 4);
    std::vector<std::uint8_t> out;
    // The rows are kept bottom first; PNG wants the top row first.
    std::vector<Color32> topFirst(pixels_.size());
    for (int y = 0; y < height_; ++y)
        std::copy_n(pixels_.begin() + static_cast<std::ptrdiff_t>(height_ - 1 - y) * width_, width_,
                    topFirst.begin() + static_cast<std::ptrdiff_t>(y) * width_);
    // Clearing makes a failure show as an empty result, which is what WritePNG checks.
    if (!stbi_write_png_to_func(AppendBytes, &out, width_, height_, 4, topFirst.data(), width_ * 4)) out.clear();
    return out;
}

bool Texture2D::WritePNG(const std::filesystem::path& file, std::string* error) const {
    auto fail = [&](std::string why) {
        if (error) *error = std::move(why);
        return false;
    };
    std::vector<std::uint8_t> png = EncodeToPNG();
    if (png.empty()) return fail("the picture could not be encoded");
    // Cleared so that an error from an earlier call is not reported. A stream need not set errno,
    // hence the fixed texts.
    errno = 0;
    std::ofstream stream(file, std::ios::binary | std::ios::trunc);
    if (!stream) return fail(errno ? std::strerror(errno) : "the file cannot be opened");
    stream.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    // Closing flushes the buffer, so a full disk may show only here; the check has to follow it.
    stream.close();
    if (!stream) return fail(errno ? std::strerror(errno) : "the file could not be written");
    return true;
}

bool Texture2D::SupportsTextureFormat(TextureFormat format) {
    return format == TextureFormat::RGB24 || format == TextureFormat::RGBA32;
}

void Texture2D::SetFilter(TextureFilter filter) {
    filter_ = filter;
    ++version_;
}

void Texture2D::SetAddressing(TextureAddressing addressing) {
    addressing_ = addressing;
    ++version_;
}

void Texture2D::SetCompression(TextureCompression quality) {
    compression_ = quality;
    ++version_;
}

// The flag makes SetPixel, SetPixels and LoadImage refuse from now on. Size and pixels shrink
// together to 1 x 1, so they still agree.
void Texture2D::Destroy() {
    if (destroyed_) return;
    destroyed_ = true;
    width_ = height_ = 1;
    // Swapping frees the old memory; clear() would keep the capacity.
    std::vector<Color32>{Color32(0, 0, 0, 0)}.swap(pixels_);
    ++version_;
}

}  // namespace Engine::Render
