/*
 * Plays the mixdown through an SDL audio device by queueing samples instead of answering a
 * callback. Open starts SDL's audio subsystem and the device, and the object it returns holds both
 * until its destructor. Pump then tops the queue up to a fixed lead, mixing just the frames that
 * are short.
 */
#include "platform/window/AudioDevice.h"

#include "platform/core/Debug.h"

#include <SDL.h>

namespace Engine::Window {
namespace {
// How far ahead of the device the mix runs: enough for a slow frame, little enough to feel at once.
constexpr double kAheadSeconds = 0.06;
}  // namespace

std::unique_ptr<AudioDevice> AudioDevice::Open() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Debug::LogWarning(std::string("Audio: no sound device, the game runs silent (") + SDL_GetError() + ")");
        return nullptr;
    }
    SDL_AudioSpec want{}, have{};
    want.freq = 48000;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = nullptr;  // fed by SDL_QueueAudio from the main thread
    // Rate and channel count may differ from the request, so the mixdown takes them from what was
    // obtained; the samples stay floats.
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(
        nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
    if (device == 0) {
        Debug::LogWarning(std::string("Audio: no sound device, the game runs silent (") + SDL_GetError() + ")");
        // Balances the init above, since no object exists yet whose destructor would.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    // SDL opens devices paused.
    SDL_PauseAudioDevice(device, 0);
    return std::unique_ptr<AudioDevice>(new AudioDevice(device, have.freq, have.channels));
}

AudioDevice::AudioDevice(std::uint32_t device, int frequency, int channels)
    : device_(device), mixdown_(frequency, channels) {}

AudioDevice::~AudioDevice() {
    SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

std::string AudioDevice::driver() const {
    const char* d = SDL_GetCurrentAudioDriver();
    return d ? d : "";
}

std::size_t AudioDevice::queuedFrames() const {
    return SDL_GetQueuedAudioSize(device_) / (sizeof(float) * static_cast<std::size_t>(channels()));
}

void AudioDevice::Pump() {
    // At 48000 Hz this is 2880 frames; with 1000 still queued, 1880 are mixed.
    const auto target = static_cast<std::size_t>(kAheadSeconds * frequency());
    const std::size_t queued = queuedFrames();
    if (queued >= target) return;
    const std::size_t frames = target - queued;
    buffer_.resize(frames * static_cast<std::size_t>(channels()));
    mixdown_.Mix(buffer_.data(), frames);
    // SDL copies the samples, so the buffer can be reused next time.
    SDL_QueueAudio(device_, buffer_.data(), static_cast<Uint32>(buffer_.size() * sizeof(float)));
}

}  // namespace Engine::Window
