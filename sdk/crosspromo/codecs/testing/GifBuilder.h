#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Vantorin::CrossPromo::Codecs::Testing {

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
};

// Disposal methods as the graphic control block stores them (bits 2 to 4 of its packed byte).
enum class GifDisposal : std::uint8_t { None = 0, DoNotDispose = 1, RestoreBackground = 2, ReturnToPrevious = 3 };

// One image of a GIF: its rectangle on the canvas and one colour index per pixel, top row first.
struct GifPicture {
    int left = 0, top = 0, width = 0, height = 0;
    std::vector<std::uint8_t> indices;
    bool interlaced = false;
    std::vector<Rgb> localColors;  // none: the image uses the global table
    int minimumCodeSize = 0;       // 0: the smallest that holds the table (at least 2, as the format asks)
};

// A progressive image at (left, top) using the global table.
GifPicture Picture(int left, int top, int width, int height, std::vector<std::uint8_t> indices = {});

// Writes a GIF block by block as an encoder would, LZW compression included. It checks nothing, so a
// test can also write what a broken file holds (Raw bytes, hand-picked codes, no trailer).
class GifBuilder {
public:
    explicit GifBuilder(int width, int height, std::string_view signature = "GIF89a");

    // The table is padded to a power of two (at least 2 entries) with black.
    GifBuilder& GlobalColors(std::vector<Rgb> colors, int backgroundIndex = 0);
    // transparentIndex < 0: no transparency. The delay is in hundredths of a second.
    GifBuilder& GraphicControl(GifDisposal disposal, int delayHundredths, int transparentIndex = -1);
    GifBuilder& Comment(std::string_view text);
    GifBuilder& PlainText(std::string_view text);
    GifBuilder& LoopCount(int loops);
    GifBuilder& Image(const GifPicture& picture);
    // An image whose data are exactly these codes, packed at the widths a decoder reads them.
    GifBuilder& ImageCodes(int left, int top, int width, int height, int minimumCodeSize, std::span<const int> codes);
    GifBuilder& Raw(std::span<const std::uint8_t> bytes);
    GifBuilder& Trailer();

    const std::vector<std::uint8_t>& Bytes() const { return bytes_; }

private:
    void U16(int value);
    void ColorTable(std::vector<Rgb> colors);
    void SubBlocks(std::span<const std::uint8_t> data);
    void Descriptor(int left, int top, int width, int height, std::uint8_t packed);

    std::vector<std::uint8_t> bytes_;
};

// The codes an LZW encoder writes for these indices: a clear code first, the end code last, and a clear
// code again whenever the table is full.
std::vector<int> LzwCodes(std::span<const std::uint8_t> indices, int minimumCodeSize);
// Packs codes least significant bit first, each at the width the decoder's growing table asks for then.
std::vector<std::uint8_t> PackCodes(std::span<const int> codes, int minimumCodeSize);

}  // namespace Vantorin::CrossPromo::Codecs::Testing
