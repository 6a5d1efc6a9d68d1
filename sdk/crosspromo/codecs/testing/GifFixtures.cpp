#include "sdk/crosspromo/codecs/testing/GifFixtures.h"

#include <stdexcept>

namespace Vantorin::CrossPromo::Codecs::Testing {
namespace {

constexpr int Black = 0, Red = 1, Green = 2, Blue = 3;

GifPicture Filled(int width, int height, int index) {
    return Picture(
        0, 0, width, height,
        std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height, static_cast<std::uint8_t>(index)));
}

// A full 4 x 4 image: `index` where the predicate holds, black (the transparent index) elsewhere.
template <class Where>
GifPicture Partly(int index, Where where) {
    GifPicture picture = Picture(0, 0, 4, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) picture.indices.push_back(static_cast<std::uint8_t>(where(x, y) ? index : Black));
    return picture;
}

// Red everywhere, then green on the right half with the left half transparent, then blue on the bottom
// half with the top transparent: what shows through tells the disposal methods apart.
std::vector<std::uint8_t> Disposals(GifDisposal first, GifDisposal later) {
    GifBuilder gif(4, 4);
    gif.GlobalColors(BasicColors);
    gif.GraphicControl(first, 10).Image(Filled(4, 4, Red));
    gif.GraphicControl(later, 10, Black).Image(Partly(Green, [](int x, int) { return x >= 2; }));
    gif.GraphicControl(later, 10, Black).Image(Partly(Blue, [](int, int y) { return y >= 2; }));
    return gif.Trailer().Bytes();
}

std::vector<std::uint8_t> Animation(int firstDelay, int secondDelay) {
    GifBuilder gif(2, 2);
    gif.GlobalColors(BasicColors).LoopCount(0);
    gif.GraphicControl(GifDisposal::None, firstDelay).Image(Filled(2, 2, Red));
    gif.GraphicControl(GifDisposal::None, secondDelay).Image(Filled(2, 2, Green));
    return gif.Trailer().Bytes();
}

}  // namespace

std::vector<Rgb> SixteenColors() {
    std::vector<Rgb> colors;
    for (int i = 0; i < 16; ++i)
        colors.push_back({static_cast<std::uint8_t>(i * 16), static_cast<std::uint8_t>(255 - i * 16),
                          static_cast<std::uint8_t>(i * 7)});
    return colors;
}

std::vector<GifFixture> GifFixtures() {
    std::vector<GifFixture> all;
    auto add = [&all](std::string name, std::vector<std::uint8_t> bytes) {
        all.push_back({std::move(name), std::move(bytes)});
    };

    // One red pixel, the oldest version, no graphic control block.
    add("still-87a",
        GifBuilder(1, 1, "GIF87a").GlobalColors({{255, 0, 0}, {0, 0, 0}}).Image(Filled(1, 1, 0)).Trailer().Bytes());
    add("animation-100-500", Animation(10, 50));
    add("delay-0", Animation(0, 0));
    {
        // Row r holds colour r; stored in the four interlace passes.
        GifPicture rows = Picture(0, 0, 2, 10);
        for (int r = 0; r < 10; ++r) rows.indices.insert(rows.indices.end(), 2, static_cast<std::uint8_t>(r));
        rows.interlaced = true;
        add("interlaced-10", GifBuilder(2, 10).GlobalColors(SixteenColors()).Image(rows).Trailer().Bytes());
    }
    add("dispose-none", Disposals(GifDisposal::None, GifDisposal::None));
    add("dispose-keep", Disposals(GifDisposal::DoNotDispose, GifDisposal::DoNotDispose));
    add("dispose-background", Disposals(GifDisposal::RestoreBackground, GifDisposal::RestoreBackground));
    add("dispose-previous", Disposals(GifDisposal::None, GifDisposal::ReturnToPrevious));
    {
        // A 4 x 4 image at (2, 2) on a 4 x 4 canvas: only its top-left quarter lands. Then an interlaced
        // image of 12 rows from row 1: its first three rows land, whichever pass brings them.
        GifBuilder gif(4, 4);
        gif.GlobalColors(BasicColors);
        GifPicture corner = Picture(2, 2, 4, 4);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) corner.indices.push_back(static_cast<std::uint8_t>(1 + (x + y) % 3));
        gif.Image(corner);
        GifPicture tall = Picture(0, 1, 4, 12);
        for (int y = 0; y < 12; ++y) tall.indices.insert(tall.indices.end(), 4, static_cast<std::uint8_t>(1 + y % 3));
        tall.interlaced = true;
        gif.GraphicControl(GifDisposal::RestoreBackground, 0).Image(tall);
        add("beyond-edges", gif.Trailer().Bytes());
    }
    {
        // Codes (minimum size 2: clear 4, end 5, first free 6): clear, 1, then 6 before it exists (the
        // previous string plus its own first value: 1 1), then 6 again, now in the table: five reds.
        const int codes[] = {4, Red, 6, 6, 5};
        add("kwkwk", GifBuilder(5, 1).GlobalColors(BasicColors).ImageCodes(0, 0, 5, 1, 2, codes).Trailer().Bytes());
    }
    {
        GifBuilder gif(2, 2);
        gif.GlobalColors(BasicColors).Comment("written by the decoder tests");
        gif.GraphicControl(GifDisposal::None, 10).Image(Filled(2, 2, Red));
        gif.PlainText("hello").LoopCount(3);
        gif.GraphicControl(GifDisposal::None, 20).Image(Filled(2, 2, Green));
        add("extensions", gif.Comment("the end").Trailer().Bytes());
    }
    {
        // Between two frames, an image of width 0 with a local table and data of its own.
        GifBuilder gif(2, 2);
        gif.GlobalColors(BasicColors).Image(Filled(2, 2, Red));
        GifPicture empty = Picture(0, 0, 0, 2);
        empty.localColors = {{9, 9, 9}, {8, 8, 8}};
        gif.Image(empty);
        add("zero-width", gif.Image(Filled(2, 2, Green)).Trailer().Bytes());
    }
    {
        std::vector<std::uint8_t> cut = Animation(10, 50);
        cut.pop_back();  // the trailer
        add("cut-before-trailer", std::move(cut));
        GifBuilder gif(8, 8);
        gif.GlobalColors(SixteenColors());
        for (int frame = 0; frame < 3; ++frame) {
            GifPicture picture = Picture(0, 0, 8, 8);
            for (int i = 0; i < 64; ++i) picture.indices.push_back(static_cast<std::uint8_t>((i * 7 + frame) % 16));
            gif.GraphicControl(GifDisposal::None, 5).Image(picture);
        }
        std::vector<std::uint8_t> bytes = gif.Trailer().Bytes();
        bytes.resize(bytes.size() - 12);  // into the third frame's data
        add("cut-in-frame", std::move(bytes));
    }
    {
        // Minimum code size 9 (clear 512, end 513): code 300 is a string of one value, 300, which no
        // 256-entry colour table holds.
        const int codes[] = {512, 300, 513};
        add("code-size-9",
            GifBuilder(1, 1).GlobalColors(BasicColors).ImageCodes(0, 0, 1, 1, 9, codes).Trailer().Bytes());
    }
    {
        const std::uint8_t stray[] = {0x99};
        add("stray-block",
            GifBuilder(1, 1).GlobalColors(BasicColors).Image(Filled(1, 1, Red)).Raw(stray).Trailer().Bytes());
    }
    add("huge-canvas", GifBuilder(65535, 65535).GlobalColors(BasicColors).Image(Filled(1, 1, Red)).Trailer().Bytes());
    add("version-88a", GifBuilder(1, 1, "GIF88a").GlobalColors(BasicColors).Image(Filled(1, 1, Red)).Trailer().Bytes());
    {
        std::vector<std::uint8_t> header = GifBuilder(1, 1).Bytes();
        header.resize(12);
        add("header-12-bytes", std::move(header));
    }
    return all;
}

std::vector<std::uint8_t> GifFixtureBytes(std::string_view name) {
    for (GifFixture& fixture : GifFixtures())
        if (fixture.name == name) return std::move(fixture.bytes);
    throw std::out_of_range("no GIF fixture named " + std::string(name));
}

std::vector<std::uint8_t> BenchmarkAnimation() {
    constexpr int Side = 128, Frames = 60;
    std::vector<Rgb> colors;
    for (int i = 0; i < 64; ++i)
        colors.push_back({static_cast<std::uint8_t>(i * 4), static_cast<std::uint8_t>(128 + i * 2),
                          static_cast<std::uint8_t>(255 - i * 4)});
    GifBuilder gif(Side, Side);
    gif.GlobalColors(colors).LoopCount(0);
    for (int frame = 0; frame < Frames; ++frame) {
        GifPicture picture = Picture(0, 0, Side, Side);
        picture.indices.reserve(Side * Side);
        for (int y = 0; y < Side; ++y)
            for (int x = 0; x < Side; ++x)
                picture.indices.push_back(static_cast<std::uint8_t>(((x / 4 + y / 4 + frame) ^ (x * y / 97)) & 63));
        gif.GraphicControl(GifDisposal::None, 4).Image(picture);
    }
    return gif.Trailer().Bytes();
}

}  // namespace Vantorin::CrossPromo::Codecs::Testing
