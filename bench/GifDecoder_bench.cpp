// Decoding a 60-frame 128 x 128 animation with the icons' own GIF decoder, beside giflib on the same
// bytes (giflib reads the frames; composing them on an RGBA canvas, as ours does, is counted with it).
// Before measuring, both must give the same pixels for every frame.
#include <benchmark/benchmark.h>

#include <gif_lib.h>

#include "sdk/crosspromo/codecs/GifDecoder.h"
#include "sdk/crosspromo/codecs/testing/GifFixtures.h"

#include <cstring>
#include <vector>

namespace {

using Vantorin::CrossPromo::Codecs::GifDecoder;
using Vantorin::CrossPromo::Codecs::GifImage;
using Pixels = std::vector<Engine::Color32>;

const std::vector<std::uint8_t>& Animation() {
    static const std::vector<std::uint8_t> bytes = Vantorin::CrossPromo::Codecs::Testing::BenchmarkAnimation();
    return bytes;
}

struct Reader {
    const std::vector<std::uint8_t>* bytes;
    std::size_t at = 0;
};

int Read(GifFileType* file, GifByteType* out, int length) {
    auto* reader = static_cast<Reader*>(file->UserData);
    const std::size_t count =
        std::min<std::size_t>(static_cast<std::size_t>(length), reader->bytes->size() - reader->at);
    std::memcpy(out, reader->bytes->data() + reader->at, count);
    reader->at += count;
    return static_cast<int>(count);
}

// giflib's frames composed as ours are: canvas rows bottom-up, the transparent index left undrawn. The
// animation keeps its canvas (disposal None), so one canvas serves every frame.
template <class OnFrame>
bool DecodeWithGiflib(OnFrame&& onFrame) {
    Reader reader{&Animation()};
    int error = 0;
    GifFileType* file = DGifOpen(&reader, Read, &error);
    if (!file) return false;
    if (DGifSlurp(file) != GIF_OK) {
        DGifCloseFile(file, &error);
        return false;
    }
    const int width = file->SWidth, height = file->SHeight;
    Pixels canvas(static_cast<std::size_t>(width) * height, Engine::Color32(0, 0, 0, 0));
    for (int i = 0; i < file->ImageCount; ++i) {
        const SavedImage& image = file->SavedImages[i];
        GraphicsControlBlock control{};
        DGifSavedExtensionToGCB(file, i, &control);
        const ColorMapObject* colors = image.ImageDesc.ColorMap ? image.ImageDesc.ColorMap : file->SColorMap;
        const GifImageDesc& d = image.ImageDesc;
        for (int y = 0; y < d.Height && d.Top + y < height; ++y)
            for (int x = 0; x < d.Width && d.Left + x < width; ++x) {
                const int index = image.RasterBits[y * d.Width + x];
                if (index == control.TransparentColor || index >= colors->ColorCount) continue;
                const GifColorType& c = colors->Colors[index];
                canvas[static_cast<std::size_t>(height - 1 - (d.Top + y)) * width + d.Left + x] =
                    Engine::Color32(c.Red, c.Green, c.Blue, 255);
            }
        onFrame(canvas, control.DelayTime * 10);
    }
    DGifCloseFile(file, &error);
    return true;
}

bool BothAgree() {
    GifDecoder ours(Animation());
    int frames = 0;
    bool same = true;
    const bool read = DecodeWithGiflib([&](const Pixels& canvas, int delay) {
        const GifImage* frame = ours.NextImage();
        same = same && frame && *frame->rawImage == canvas && frame->delayInMilliseconds == delay;
        ++frames;
    });
    return read && same && frames == 60 && ours.NextImage() == nullptr;
}

void OurDecoder(benchmark::State& state) {
    if (!BothAgree()) state.SkipWithError("our decoder and giflib disagree on the animation");
    for (auto _ : state) {
        GifDecoder decoder(Animation());
        while (const GifImage* frame = decoder.NextImage()) benchmark::DoNotOptimize(frame->rawImage->data());
    }
    state.SetItemsProcessed(state.iterations() * 60);
}
BENCHMARK(OurDecoder)->Unit(benchmark::kMillisecond);

void Giflib(benchmark::State& state) {
    for (auto _ : state) DecodeWithGiflib([](const Pixels& canvas, int) { benchmark::DoNotOptimize(canvas.data()); });
    state.SetItemsProcessed(state.iterations() * 60);
}
BENCHMARK(Giflib)->Unit(benchmark::kMillisecond);

}  // namespace
