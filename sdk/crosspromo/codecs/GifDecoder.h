#pragma once

#include "platform/core/Color.h"
#include "sdk/crosspromo/codecs/GifImage.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace Vantorin::CrossPromo::Codecs {

// Why a GIF could not be decoded further. The frames returned before it stay valid.
class GifDecodeException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Decodes a GIF87a or GIF89a file frame by frame, composing each frame on a canvas of the file's
// screen size (rows bottom-up, transparent black where nothing was drawn).
//
// The bytes come from the network, so every read, table index, canvas write and interlace row is
// checked: a file that is malformed, truncated or asks for more than the canvas limits ends decoding
// with a GifDecodeException, never with a read or write out of range. The canvas size is checked from
// the header, before any pixel memory is taken. The first error is final: later calls raise it again.
//
// One decoder decodes one file, on one thread at a time (any thread). It holds the file, its canvases
// and about 280 KB of tables for its life.
class GifDecoder final {
public:
    // Larger canvases are refused ("GIF canvas too large"); icons are far smaller.
    static constexpr int MaxCanvasSide = 8192;
    static constexpr std::int64_t MaxCanvasPixels = 16'777'216;

    explicit GifDecoder(std::vector<std::uint8_t> data);
    GifDecoder(const GifDecoder&) = delete;
    GifDecoder& operator=(const GifDecoder&) = delete;

    // The next composed frame, or null after the trailer. The record is the decoder's own and shares the
    // live canvas: clone it to keep it past the next call. Valid until the next call or the decoder's end.
    const GifImage* NextImage();

private:
    enum class Block : std::uint8_t { Image = 0x2C, Extension = 0x21, End = 0x3B };
    enum class Extension : std::uint8_t {
        GraphicControl = 0xF9,
        Comments = 0xFE,
        PlainText = 0x01,
        ApplicationData = 0xFF
    };
    enum ImageFlag : std::uint8_t { Interlaced = 0x40, ColorTable = 0x80, TableSizeMask = 0x07, BitDepthMask = 0x70 };
    enum ControlFlags : std::uint8_t { HasTransparency = 0x01, DisposalMask = 0x0C };
    enum class Disposal : std::uint8_t { None = 0, DoNotDispose = 4, RestoreBackground = 8, ReturnToPrevious = 12 };

    static constexpr std::uint16_t NoCode = 0xFFFF;
    static constexpr std::uint16_t NoTransparency = 0xFFFF;
    static constexpr int MaxCodes = 4096;
    static constexpr std::size_t InitialCodeCells = 131072;

    using Pixels = std::vector<::Engine::Color32>;
    using Palette = std::array<::Engine::Color32, 256>;

    const GifImage* ReadNext();
    void Load(std::vector<std::uint8_t> data);
    void ReadHeader();
    void ReadColorTable(Palette& table, std::uint8_t packed);
    void SkipSubBlocks();
    void ReadGraphicControl();
    bool ReadImage();
    void SkipImageData();
    void DecodeImageData(bool interlaced);
    std::shared_ptr<Pixels> NewCanvas() const;

    // ---- checked reads ----
    std::uint8_t ReadByte();
    std::uint16_t ReadU16();
    void Skip(std::size_t count);

    // ---- LZW ----
    void ResetCodeTable(int firstFreeCode);
    void AppendString(int prefixCode, std::uint16_t lastValue, int newCode);
    std::span<const std::uint16_t> StringOf(int code, int nextFreeCode) const;
    bool NextCode(int codeSize, int& code);

    std::string version;
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    ::Engine::Color32 backgroundColor{0, 0, 0, 0};
    std::vector<std::uint8_t> input;
    std::size_t pointer = 0;
    Palette globalColorTable{};
    Palette localColorTable{};
    const Palette* activeColorTable = &globalColorTable;
    std::uint16_t transparentIndex = NoTransparency;
    GifImage gifImage;
    std::uint16_t imageLeft = 0, imageTop = 0, imageWidth = 0, imageHeight = 0;
    std::shared_ptr<Pixels> output;
    std::shared_ptr<Pixels> previousImage;
    std::array<int, 13> pow2{};
    std::array<int, MaxCodes> indices{};
    std::vector<std::uint16_t> codes;
    std::array<std::uint8_t, 256> curBlock{};

    // Where the LZW codes are read from: the bytes of curBlock not yet taken, and the bits taken ahead.
    std::size_t blockLength_ = 0, blockPosition_ = 0;
    std::uint64_t bitBuffer_ = 0;
    int bitCount_ = 0;
    std::size_t codesUsed_ = 0;  // cells of `codes` in use
    int frameDelay_ = 0;
    bool ended_ = false;
    std::string failure_;  // the first error, raised again by later calls
};

}  // namespace Vantorin::CrossPromo::Codecs
