#pragma once

#include "platform/audio/AudioMixdown.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Engine::Window {

// The sound output: an SDL2 audio device (SDL_AUDIODRIVER picks the driver) fed from the main thread
// with the audio sources' mixdown, kept a little ahead of the device so that it never runs dry between
// frames. Needs no window.
class AudioDevice {
public:
    // None when no device could be opened, after one warning line; the game then runs silent.
    static std::unique_ptr<AudioDevice> Open();
    ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    // Mixes and queues what the device will need until the next frames; call once per frame.
    void Pump();
    // Queued and not yet played, in sample frames.
    std::size_t queuedFrames() const;

    int frequency() const { return mixdown_.frequency(); }
    int channels() const { return mixdown_.channels(); }
    std::string driver() const;

private:
    AudioDevice(std::uint32_t device, int frequency, int channels);

    std::uint32_t device_;
    Audio::AudioMixdown mixdown_;
    std::vector<float> buffer_;
};

}  // namespace Engine::Window
