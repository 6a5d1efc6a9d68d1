#include "sdk/crosspromo/codecs/GifDecoder.h"

#include <algorithm>
#include <new>

namespace Vantorin::CrossPromo::Codecs {
namespace {

constexpr const char* InvalidData = "Invalid data";
constexpr const char* UnsupportedVersion = "Unsupported GIF version";
constexpr const char* UnexpectedBlock = "Unexpected block type";
constexpr const char* Truncated = "Unexpected end of GIF data";
constexpr const char* ColorIndexOutOfRange = "GIF colour index out of range";
constexpr const char* InvalidCode = "Invalid GIF LZW code";
constexpr const char* CanvasTooLarge = "GIF canvas too large";
constexpr const char* OutOfMemory = "Not enough memory to decode the GIF";

[[noreturn]] void Fail(const char* message) { throw GifDecodeException(message); }

int ColorTableEntries(std::uint8_t packed) { return 2 << (packed & 0x07); }

// Where the next colour index of an image lands: the pixels arrive row by row within the image's
// rectangle, interlaced images in the four passes of the format.
class Cursor {
public:
    Cursor(Engine::Color32* canvas, int canvasWidth, int canvasHeight, int left, int top, int width, int height,
           bool interlaced)
        : canvas_(canvas),
          canvasWidth_(canvasWidth),
          canvasHeight_(canvasHeight),
          left_(left),
          top_(top),
          right_(left + width),
          height_(height),
          interlaced_(interlaced),
          x_(left),
          rowOnCanvas_(OnCanvas()) {}

    // Whether the row being drawn lies on the canvas; when the first does not, no row does.
    bool OnCanvas() const { return top_ + row_ < canvasHeight_; }

    // Draws one index; false once the image is complete or no row of it is left to draw. Rows below the
    // canvas are not drawn: the first such row ends a progressive image, while an interlaced one goes on
    // with its next pass, whose rows lie higher again.
    bool Put(std::uint16_t index, const std::array<Engine::Color32, 256>& table, std::uint16_t transparentIndex) {
        if (index >= table.size()) Fail(ColorIndexOutOfRange);
        if (rowOnCanvas_ && x_ < canvasWidth_ && index != transparentIndex)
            canvas_[static_cast<std::size_t>(canvasHeight_ - 1 - (top_ + row_)) * canvasWidth_ + x_] = table[index];
        if (++x_ < right_) return true;
        x_ = left_;
        if (!NextRow()) return false;
        rowOnCanvas_ = OnCanvas();
        return rowOnCanvas_ || interlaced_;
    }

private:
    bool NextRow() {
        static constexpr int passStart[4] = {0, 4, 2, 1};
        static constexpr int passStep[4] = {8, 8, 4, 2};
        if (!interlaced_) return ++row_ < height_;
        row_ += passStep[pass_];
        while (row_ >= height_) {
            if (++pass_ > 3) return false;
            row_ = passStart[pass_];
        }
        return true;
    }

    Engine::Color32* canvas_;
    int canvasWidth_, canvasHeight_, left_, top_, right_, height_;
    bool interlaced_;
    int x_;
    int row_ = 0;
    int pass_ = 0;
    bool rowOnCanvas_;
};

}  // namespace

GifDecoder::GifDecoder(std::vector<std::uint8_t> data) {
    for (std::size_t i = 0; i < pow2.size(); ++i) pow2[i] = 1 << i;
    try {
        codes.resize(InitialCodeCells);
    } catch (const std::bad_alloc&) {
        Fail(OutOfMemory);
    }
    Load(std::move(data));
}

void GifDecoder::Load(std::vector<std::uint8_t> data) {
    input = std::move(data);
    pointer = 0;
    globalColorTable.fill(Engine::Color32(0, 0, 0, 0));
    localColorTable.fill(Engine::Color32(0, 0, 0, 0));
    activeColorTable = &globalColorTable;
    transparentIndex = NoTransparency;
    output.reset();
    previousImage.reset();
    frameDelay_ = 0;
}

const GifImage* GifDecoder::NextImage() {
    if (!failure_.empty()) throw GifDecodeException(failure_);
    if (ended_) return nullptr;
    try {
        return ReadNext();
    } catch (const GifDecodeException& error) {
        failure_ = error.what();
        throw;
    } catch (const std::bad_alloc&) {
        failure_ = OutOfMemory;
        throw GifDecodeException(failure_);
    }
}

const GifImage* GifDecoder::ReadNext() {
    if (pointer == 0) ReadHeader();
    for (;;) {
        switch (static_cast<Block>(ReadByte())) {
            case Block::Extension:
                if (static_cast<Extension>(ReadByte()) == Extension::GraphicControl)
                    ReadGraphicControl();
                else
                    SkipSubBlocks();  // comments, plain text, application data (the loop count)
                break;
            case Block::Image:
                if (ReadImage()) return &gifImage;
                break;
            case Block::End: ended_ = true; return nullptr;
            default: Fail(UnexpectedBlock);
        }
    }
}

// ---- header and blocks ----

void GifDecoder::ReadHeader() {
    if (input.size() <= 12) Fail(InvalidData);
    version.assign(input.begin(), input.begin() + 6);
    pointer = 6;
    if (version != "GIF87a" && version != "GIF89a") Fail(UnsupportedVersion);
    width = ReadU16();
    height = ReadU16();
    // Decided here, before any canvas exists: a 13-byte header can ask for 65535 x 65535 pixels.
    if (width > MaxCanvasSide || height > MaxCanvasSide || std::int64_t{width} * height > MaxCanvasPixels)
        Fail(CanvasTooLarge);
    const std::uint8_t packed = ReadByte();
    const std::uint8_t backgroundIndex = ReadByte();
    Skip(1);  // pixel aspect ratio
    if (packed & ColorTable) {
        ReadColorTable(globalColorTable, packed);
        backgroundColor = globalColorTable[backgroundIndex];
    } else {
        backgroundColor = Engine::Color32(0, 0, 0, 0);
    }
    gifImage.width = width;
    gifImage.height = height;
}

void GifDecoder::ReadColorTable(Palette& table, std::uint8_t packed) {
    const int entries = ColorTableEntries(packed);
    if (input.size() - pointer < static_cast<std::size_t>(entries) * 3) Fail(Truncated);
    for (int i = 0; i < entries; ++i, pointer += 3)
        table[i] = Engine::Color32(input[pointer], input[pointer + 1], input[pointer + 2], 255);
}

void GifDecoder::SkipSubBlocks() {
    while (const std::uint8_t size = ReadByte()) Skip(size);
}

void GifDecoder::ReadGraphicControl() {
    Skip(1);  // block size: the four data bytes are taken as given
    const std::uint8_t packed = ReadByte();
    const std::uint16_t delay = ReadU16();
    const std::uint8_t transparent = ReadByte();
    Skip(1);  // block terminator
    frameDelay_ = delay * 10;
    transparentIndex = (packed & HasTransparency) ? transparent : NoTransparency;
    // The disposal of this block decides what the coming image is drawn on.
    switch (static_cast<Disposal>(packed & DisposalMask)) {
        case Disposal::RestoreBackground: output = NewCanvas(); break;
        case Disposal::ReturnToPrevious:
            output = previousImage ? std::make_shared<Pixels>(*previousImage) : NewCanvas();
            break;
        case Disposal::None:
        case Disposal::DoNotDispose:
            previousImage = output;  // the same buffer: it keeps what this frame draws
            break;
    }
}

bool GifDecoder::ReadImage() {
    imageLeft = ReadU16();
    imageTop = ReadU16();
    imageWidth = ReadU16();
    imageHeight = ReadU16();
    const std::uint8_t packed = ReadByte();
    if (imageWidth == 0 || imageHeight == 0) {
        // Nothing to draw: its colour table and data are passed over and the walk goes on.
        if (packed & ColorTable) Skip(static_cast<std::size_t>(ColorTableEntries(packed)) * 3);
        SkipImageData();
        return false;
    }
    if (packed & ColorTable) {
        ReadColorTable(localColorTable, packed);
        activeColorTable = &localColorTable;
    } else {
        activeColorTable = &globalColorTable;
    }
    if (!output) {
        output = NewCanvas();
        previousImage = output;
    }
    DecodeImageData((packed & Interlaced) != 0);
    gifImage.rawImage = output;
    gifImage.delayInMilliseconds = frameDelay_;
    return true;
}

void GifDecoder::SkipImageData() {
    Skip(1);  // minimum code size
    SkipSubBlocks();
}

std::shared_ptr<GifDecoder::Pixels> GifDecoder::NewCanvas() const {
    return std::make_shared<Pixels>(static_cast<std::size_t>(width) * height, Engine::Color32(0, 0, 0, 0));
}

// ---- checked reads ----

std::uint8_t GifDecoder::ReadByte() {
    if (pointer >= input.size()) Fail(Truncated);
    return input[pointer++];
}

std::uint16_t GifDecoder::ReadU16() {
    const std::uint8_t low = ReadByte();
    return static_cast<std::uint16_t>(low | (ReadByte() << 8));
}

void GifDecoder::Skip(std::size_t count) {
    if (input.size() - pointer < count) Fail(Truncated);
    pointer += count;
}

// ---- LZW ----

void GifDecoder::ResetCodeTable(int firstFreeCode) {
    for (int code = 0; code < firstFreeCode; ++code) {
        indices[code] = 2 * code;
        codes[2 * code] = 1;
        codes[2 * code + 1] = static_cast<std::uint16_t>(code);
    }
    codesUsed_ = 2 * static_cast<std::size_t>(firstFreeCode);
}

std::span<const std::uint16_t> GifDecoder::StringOf(int code, int nextFreeCode) const {
    // A code beyond the table names no string: the file is corrupt, not our memory.
    if (code < 0 || code >= nextFreeCode) Fail(InvalidCode);
    const std::size_t start = static_cast<std::size_t>(indices[code]);
    if (start >= codesUsed_ || codesUsed_ - start - 1 < codes[start]) Fail(InvalidCode);
    return {codes.data() + start + 1, codes[start]};
}

void GifDecoder::AppendString(int prefixCode, std::uint16_t lastValue, int newCode) {
    const auto prefix = StringOf(prefixCode, newCode);
    const std::size_t prefixStart = static_cast<std::size_t>(prefix.data() - codes.data());
    const std::size_t prefixLength = prefix.size();
    const std::size_t needed = codesUsed_ + prefixLength + 2;
    if (needed > codes.size()) codes.resize(std::max(needed, codes.size() * 2));
    indices[newCode] = static_cast<int>(codesUsed_);
    codes[codesUsed_] = static_cast<std::uint16_t>(prefixLength + 1);
    std::copy_n(codes.begin() + static_cast<std::ptrdiff_t>(prefixStart), prefixLength,
                codes.begin() + static_cast<std::ptrdiff_t>(codesUsed_ + 1));
    codes[codesUsed_ + 1 + prefixLength] = lastValue;
    codesUsed_ = needed;
}

// Codes come least significant bit first; false when the data sub-blocks ended (terminator consumed).
bool GifDecoder::NextCode(int codeSize, int& code) {
    while (bitCount_ < codeSize) {
        if (blockPosition_ == blockLength_) {
            const std::uint8_t size = ReadByte();
            if (size == 0) return false;
            if (input.size() - pointer < size) Fail(Truncated);
            std::copy_n(input.begin() + static_cast<std::ptrdiff_t>(pointer), size, curBlock.begin());
            pointer += size;
            blockLength_ = size;
            blockPosition_ = 0;
        }
        if (blockLength_ - blockPosition_ >= 4 && bitCount_ <= 32) {
            for (int i = 0; i < 4; ++i, bitCount_ += 8)
                bitBuffer_ |= static_cast<std::uint64_t>(curBlock[blockPosition_++]) << bitCount_;
        } else {
            bitBuffer_ |= static_cast<std::uint64_t>(curBlock[blockPosition_++]) << bitCount_;
            bitCount_ += 8;
        }
    }
    code = static_cast<int>(bitBuffer_ & ((1u << codeSize) - 1));
    bitBuffer_ >>= codeSize;
    bitCount_ -= codeSize;
    return true;
}

void GifDecoder::DecodeImageData(bool interlaced) {
    const int minimumCodeSize = std::min<int>(ReadByte(), 11);
    const int clearCode = pow2[minimumCodeSize];
    const int endCode = clearCode + 1;
    const int firstFreeCode = clearCode + 2;
    const int startCodeSize = minimumCodeSize + 1;
    const int startLimit = pow2[minimumCodeSize + 1];
    int codeSize = startCodeSize, limit = startLimit, nextFreeCode = firstFreeCode;
    int previous = NoCode;
    ResetCodeTable(firstFreeCode);
    blockLength_ = blockPosition_ = 0;
    bitBuffer_ = 0;
    bitCount_ = 0;

    Cursor cursor(output->data(), width, height, imageLeft, imageTop, imageWidth, imageHeight, interlaced);
    const Palette& table = *activeColorTable;
    // Ends the image once no row of it is left on the canvas: the rest of its data is passed over.
    auto draw = [&](std::span<const std::uint16_t> values) {
        for (const std::uint16_t value : values)
            if (!cursor.Put(value, table, transparentIndex)) return false;
        return true;
    };
    if (!cursor.OnCanvas()) return SkipSubBlocks();

    int code = 0;
    while (NextCode(codeSize, code)) {
        if (code == clearCode) {
            nextFreeCode = firstFreeCode;
            codeSize = startCodeSize;
            limit = startLimit;
            previous = NoCode;
            codesUsed_ = 2 * static_cast<std::size_t>(firstFreeCode);
            continue;
        }
        if (code == endCode) return SkipSubBlocks();
        std::uint16_t first = 0;
        if (code < nextFreeCode) {
            const auto string = StringOf(code, nextFreeCode);
            first = string[0];
            if (!draw(string)) return SkipSubBlocks();
        } else {
            // Not in the table yet: the string being defined, the previous one plus its own first value.
            if (previous == NoCode) continue;
            const auto string = StringOf(previous, nextFreeCode);
            first = string[0];
            if (!draw(string) || !draw({&first, 1})) return SkipSubBlocks();
        }
        if (previous != NoCode && nextFreeCode < MaxCodes) {
            AppendString(previous, first, nextFreeCode);
            ++nextFreeCode;
        }
        previous = code;
        while (codeSize < 12 && nextFreeCode >= limit) {
            ++codeSize;
            limit *= 2;
        }
    }
}

}  // namespace Vantorin::CrossPromo::Codecs
