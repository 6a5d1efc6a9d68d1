#pragma once

#include "platform/core/Task.h"
#include "sdk/crosspromo/codecs/GifImage.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Vantorin::CrossPromo::Codecs {

// Decodes a GIF off the main thread: on a worker, each frame is cloned into `images` as it comes, so a
// file that fails midway still leaves the frames decoded before the error. The task ends once decoding
// stopped and its awaiters continue on the main thread; `images` belongs to the worker until then. On
// success it logs "Gif loaded in {0}ms." (whole milliseconds since the call); a bad file faults the task
// with its GifDecodeException. Textures are made afterwards, on the main thread (GifImage::CreateTexture).
::Engine::Task<> LoadGifFramesAsync(std::vector<std::uint8_t> bytes, std::shared_ptr<std::vector<GifImage>> images);

}  // namespace Vantorin::CrossPromo::Codecs
