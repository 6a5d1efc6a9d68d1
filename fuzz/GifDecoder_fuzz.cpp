// libFuzzer target for the icons' GIF decoder: any input gives frames of the canvas size and then ends at
// the trailer or with the decoder's own error; nothing else may escape, and under the sanitizers no byte
// may drive a read or write out of range. The normal build replays the kept corpus and a fixed batch of
// mutations through it (CorpusReplay.cpp); scripts/fuzz-gif fuzzes it.
#include "platform/core/Debug.h"
#include "sdk/crosspromo/codecs/GifDecoder.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Engine::Debug::SetSink([](Engine::LogType, const std::string&, const Engine::Object*) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace Vantorin::CrossPromo::Codecs;
    try {
        GifDecoder decoder(std::vector<std::uint8_t>(data, data + size));
        while (const GifImage* frame = decoder.NextImage()) {
            if (!frame->rawImage || frame->rawImage->size() != static_cast<std::size_t>(frame->width) * frame->height)
                std::abort();
            const GifImage kept = frame->Clone();
            if (kept.rawImage->size() != frame->rawImage->size()) std::abort();
        }
    } catch (const GifDecodeException&) {}
    return 0;
}
