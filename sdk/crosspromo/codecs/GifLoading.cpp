/*
 * Runs the whole decode as one worker job that passes frames out through a shared vector, while
 * the coroutine itself only starts the job, waits and logs the time.
 */
#include "sdk/crosspromo/codecs/GifLoading.h"

#include "platform/runtime/WorkerTask.h"
#include "sdk/crosspromo/codecs/GifDecoder.h"
#include "sdk/foundation/logging/Log.h"
#include "sdk/foundation/utility/TimeTracker.h"

#include <thread>
#include <utility>

namespace Vantorin::CrossPromo::Codecs {

::Engine::Task<> LoadGifFramesAsync(std::vector<std::uint8_t> bytes, std::shared_ptr<std::vector<GifImage>> images) {
    const Utility::TimeTracker stopwatch;
    // Mutable because a const capture could not be moved from, and the file would be copied into
    // the decoder's parameter.
    auto decode = [bytes = std::move(bytes), images]() mutable {
        GifDecoder decoder(std::move(bytes));
        while (const GifImage* frame = decoder.NextImage()) {
            images->push_back(frame->Clone());
            std::this_thread::yield();  // one frame at a time: the worker is shared
        }
    };
    co_await ::Engine::Tasks::RunOnWorker(std::move(decode));
    Log::InfoFormat("Gif loaded in {0}ms.", stopwatch.Millis());
}

}  // namespace Vantorin::CrossPromo::Codecs
