#pragma once

#include <cstddef>
#include <unordered_map>
#include <vector>

namespace Engine::Audio {

class AudioSource;

// Mixes what the audio sources play into interleaved float samples for an output: every active,
// enabled source's clip while it plays (from its place in the clip, at its pitch, looping or not) and
// its one-shots, each at its effective volume (mute, volume, and its mixer group's decibels, where -80
// is silence), converted to the output's rate and channels. Clips without samples are silent. The sum
// is clipped to -1..1.
class AudioMixdown {
public:
    AudioMixdown(int frequency, int channels);

    // The next `frames` sample frames into `out` (frames x channels floats).
    void Mix(float* out, std::size_t frames);

    int frequency() const { return frequency_; }
    int channels() const { return channels_; }

private:
    struct Voice {
        double cursor = 0;  // seconds into the clip, as far as mixed
        float lastTime = -1;
        bool seen = false;
    };

    int frequency_, channels_;
    std::unordered_map<const AudioSource*, Voice> voices_;
};

}  // namespace Engine::Audio
