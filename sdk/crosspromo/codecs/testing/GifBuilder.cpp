#include "sdk/crosspromo/codecs/testing/GifBuilder.h"

#include <algorithm>
#include <map>
#include <utility>

namespace Vantorin::CrossPromo::Codecs::Testing {
namespace {

constexpr int MaxCodes = 4096;

// log2 of the table size the packed byte declares (table of 2^(bits + 1) entries).
int TableSizeBits(std::size_t colors) {
    int bits = 0;
    while ((std::size_t{2} << bits) < colors && bits < 7) ++bits;
    return bits;
}

// The rows of an interlaced image in the order they are stored: the four passes of the format.
std::vector<std::uint8_t> InterlacedOrder(const GifPicture& picture) {
    std::vector<std::uint8_t> out;
    out.reserve(picture.indices.size());
    static constexpr int start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
        for (int row = start[pass]; row < picture.height; row += step[pass])
            out.insert(out.end(), picture.indices.begin() + row * picture.width,
                       picture.indices.begin() + (row + 1) * picture.width);
    return out;
}

}  // namespace

GifPicture Picture(int left, int top, int width, int height, std::vector<std::uint8_t> indices) {
    GifPicture picture;
    picture.left = left;
    picture.top = top;
    picture.width = width;
    picture.height = height;
    picture.indices = std::move(indices);
    return picture;
}

GifBuilder::GifBuilder(int width, int height, std::string_view signature) {
    bytes_.assign(signature.begin(), signature.end());  // "GIF87a" or "GIF89a"
    U16(width);                                         // logical screen width
    U16(height);                                        // logical screen height
    bytes_.push_back(0);                                // packed: no global table yet (GlobalColors sets it)
    bytes_.push_back(0);                                // background colour index
    bytes_.push_back(0);                                // pixel aspect ratio: none given
}

GifBuilder& GifBuilder::GlobalColors(std::vector<Rgb> colors, int backgroundIndex) {
    const int bits = TableSizeBits(colors.size());
    // packed: table present (bit 7), 8 bits of colour resolution (bits 4-6), table size (bits 0-2)
    bytes_[10] = static_cast<std::uint8_t>(0x80 | 0x70 | bits);
    bytes_[11] = static_cast<std::uint8_t>(backgroundIndex);
    ColorTable(std::move(colors));
    return *this;
}

GifBuilder& GifBuilder::GraphicControl(GifDisposal disposal, int delayHundredths, int transparentIndex) {
    bytes_.push_back(0x21);  // extension introducer
    bytes_.push_back(0xF9);  // graphic control label
    bytes_.push_back(4);     // block size
    // packed: disposal method in bits 2-4, transparency flag in bit 0
    bytes_.push_back(static_cast<std::uint8_t>((static_cast<int>(disposal) << 2) | (transparentIndex >= 0 ? 1 : 0)));
    U16(delayHundredths);                                                                       // delay
    bytes_.push_back(static_cast<std::uint8_t>(transparentIndex >= 0 ? transparentIndex : 0));  // transparent index
    bytes_.push_back(0);                                                                        // block terminator
    return *this;
}

GifBuilder& GifBuilder::Comment(std::string_view text) {
    bytes_.push_back(0x21);  // extension introducer
    bytes_.push_back(0xFE);  // comment label
    SubBlocks({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
    return *this;
}

GifBuilder& GifBuilder::PlainText(std::string_view text) {
    bytes_.push_back(0x21);  // extension introducer
    bytes_.push_back(0x01);  // plain text label
    bytes_.push_back(12);    // block size of the text grid description
    U16(0);                  // grid left
    U16(0);                  // grid top
    U16(8);                  // grid width
    U16(8);                  // grid height
    bytes_.push_back(8);     // cell width
    bytes_.push_back(8);     // cell height
    bytes_.push_back(1);     // foreground colour index
    bytes_.push_back(0);     // background colour index
    SubBlocks({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
    return *this;
}

GifBuilder& GifBuilder::LoopCount(int loops) {
    bytes_.push_back(0x21);  // extension introducer
    bytes_.push_back(0xFF);  // application extension label
    bytes_.push_back(11);    // block size: identifier and authentication code
    for (char c : std::string_view("NETSCAPE2.0")) bytes_.push_back(static_cast<std::uint8_t>(c));
    bytes_.push_back(3);  // sub-block of 3 bytes
    bytes_.push_back(1);  // loop sub-block id
    U16(loops);           // loop count (0: forever)
    bytes_.push_back(0);  // terminator
    return *this;
}

GifBuilder& GifBuilder::Image(const GifPicture& picture) {
    const bool local = !picture.localColors.empty();
    const int bits = local ? TableSizeBits(picture.localColors.size()) : 7;
    // packed: local table (bit 7), interlaced (bit 6), local table size (bits 0-2)
    Descriptor(picture.left, picture.top, picture.width, picture.height,
               static_cast<std::uint8_t>((local ? 0x80 | bits : 0) | (picture.interlaced ? 0x40 : 0)));
    if (local) ColorTable(picture.localColors);
    int size = picture.minimumCodeSize;
    if (size == 0) {
        const int colors = local ? (2 << bits) : (bytes_[10] & 0x80 ? 2 << (bytes_[10] & 7) : 256);
        size = 2;
        while ((1 << size) < colors) ++size;
    }
    const std::vector<std::uint8_t> ordered = picture.interlaced ? InterlacedOrder(picture) : picture.indices;
    bytes_.push_back(static_cast<std::uint8_t>(size));  // LZW minimum code size
    SubBlocks(PackCodes(LzwCodes(ordered, size), size));
    return *this;
}

GifBuilder& GifBuilder::ImageCodes(int left, int top, int width, int height, int minimumCodeSize,
                                   std::span<const int> codes) {
    Descriptor(left, top, width, height, 0);  // no local table, not interlaced
    bytes_.push_back(static_cast<std::uint8_t>(minimumCodeSize));
    SubBlocks(PackCodes(codes, minimumCodeSize));
    return *this;
}

GifBuilder& GifBuilder::Raw(std::span<const std::uint8_t> bytes) {
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    return *this;
}

GifBuilder& GifBuilder::Trailer() {
    bytes_.push_back(0x3B);
    return *this;
}

void GifBuilder::U16(int value) {
    bytes_.push_back(static_cast<std::uint8_t>(value & 0xFF));  // little-endian
    bytes_.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
}

void GifBuilder::ColorTable(std::vector<Rgb> colors) {
    colors.resize(std::size_t{2} << TableSizeBits(colors.size()));
    for (const Rgb& c : colors) bytes_.insert(bytes_.end(), {c.r, c.g, c.b});
}

void GifBuilder::SubBlocks(std::span<const std::uint8_t> data) {
    for (std::size_t at = 0; at < data.size(); at += 255) {
        const std::size_t size = std::min<std::size_t>(255, data.size() - at);
        bytes_.push_back(static_cast<std::uint8_t>(size));  // sub-block size
        bytes_.insert(bytes_.end(), data.begin() + static_cast<std::ptrdiff_t>(at),
                      data.begin() + static_cast<std::ptrdiff_t>(at + size));
    }
    bytes_.push_back(0);  // block terminator
}

void GifBuilder::Descriptor(int left, int top, int width, int height, std::uint8_t packed) {
    bytes_.push_back(0x2C);  // image separator
    U16(left);
    U16(top);
    U16(width);
    U16(height);
    bytes_.push_back(packed);
}

std::vector<int> LzwCodes(std::span<const std::uint8_t> indices, int minimumCodeSize) {
    const int clear = 1 << minimumCodeSize, end = clear + 1;
    std::map<std::pair<int, int>, int> table;
    int next = clear + 2;
    std::vector<int> codes{clear};
    int current = -1;
    for (const std::uint8_t index : indices) {
        if (current < 0) {
            current = index;
            continue;
        }
        if (const auto found = table.find({current, index}); found != table.end()) {
            current = found->second;
            continue;
        }
        codes.push_back(current);
        if (next < MaxCodes) {
            table[{current, index}] = next++;
        } else {
            codes.push_back(clear);
            table.clear();
            next = clear + 2;
        }
        current = index;
    }
    if (current >= 0) codes.push_back(current);
    codes.push_back(end);
    return codes;
}

std::vector<std::uint8_t> PackCodes(std::span<const int> codes, int minimumCodeSize) {
    const int size = std::min(minimumCodeSize, 11);
    const int clear = 1 << size, end = clear + 1, firstFree = clear + 2;
    int width = size + 1, limit = 1 << (size + 1), next = firstFree, previous = -1;
    std::vector<std::uint8_t> out;
    std::uint32_t buffer = 0;
    int bits = 0;
    for (const int code : codes) {
        buffer |= static_cast<std::uint32_t>(code & ((1 << width) - 1)) << bits;
        for (bits += width; bits >= 8; bits -= 8, buffer >>= 8) out.push_back(static_cast<std::uint8_t>(buffer));
        // Follow the decoder's table so the next code goes out at the width it will read.
        if (code == clear) {
            width = size + 1;
            limit = 1 << (size + 1);
            next = firstFree;
            previous = -1;
            continue;
        }
        if (code == end) break;
        if (code >= next && previous < 0) continue;
        if (previous >= 0 && next < MaxCodes) ++next;
        previous = code;
        while (width < 12 && next >= limit) {
            ++width;
            limit *= 2;
        }
    }
    if (bits > 0) out.push_back(static_cast<std::uint8_t>(buffer));
    return out;
}

}  // namespace Vantorin::CrossPromo::Codecs::Testing
