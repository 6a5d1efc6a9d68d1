#include "platform/audio/AudioMixdown.h"

#include "platform/audio/AudioSource.h"
#include "platform/core/Object.h"

#include <algorithm>
#include <cmath>

namespace Engine::Audio {
namespace {

// Adds `frames` output frames of the clip from `start` seconds, stepping `rate` clip seconds per output
// second; returns where it got to (wrapped when looping).
double AddClip(const AudioClip& clip, double start, double rate, bool loop, float gain, float* out, std::size_t frames,
               int frequency, int channels) {
    const std::size_t clipFrames = clip.frameCount();
    if (clipFrames == 0 || gain <= 0.0f) return start + rate * static_cast<double>(frames) / frequency;
    const int clipChannels = clip.channels();
    const auto& samples = clip.samples();
    const double step = rate * clip.frequency() / frequency;  // clip frames per output frame
    double position = start * clip.frequency();
    const auto total = static_cast<double>(clipFrames);
    for (std::size_t f = 0; f < frames; ++f) {
        if (position >= total) {
            if (!loop) break;
            position = std::fmod(position, total);
        }
        // Linear between neighbouring frames; a loop reads its first frame after its last.
        const auto i = static_cast<std::size_t>(position);
        const float t = static_cast<float>(position - static_cast<double>(i));
        const std::size_t j = i + 1 < clipFrames ? i + 1 : (loop ? 0 : i);
        for (int c = 0; c < channels; ++c) {
            float v;
            if (channels == 1 && clipChannels > 1) {
                v = 0.0f;
                for (int k = 0; k < clipChannels; ++k) {
                    const float a = samples[i * clipChannels + k], b = samples[j * clipChannels + k];
                    v += a + (b - a) * t;
                }
                v /= static_cast<float>(clipChannels);
            } else {
                const int k = std::min(c, clipChannels - 1);
                const float a = samples[i * clipChannels + k], b = samples[j * clipChannels + k];
                v = a + (b - a) * t;
            }
            out[f * channels + c] += v * gain;
        }
        position += step;
    }
    return position / clip.frequency();
}

}  // namespace

AudioMixdown::AudioMixdown(int frequency, int channels)
    : frequency_(std::max(frequency, 1)), channels_(std::max(channels, 1)) {}

void AudioMixdown::Mix(float* out, std::size_t frames) {
    std::fill(out, out + frames * static_cast<std::size_t>(channels_), 0.0f);
    for (auto& [source, voice] : voices_) voice.seen = false;
    for (AudioSource* source : Object::FindAllComponents<AudioSource>()) {
        if (!source->isActiveAndEnabled()) continue;
        const float volume = source->EffectiveVolume();
        const double rate = std::fabs(source->pitch);
        if (source->isPlaying() && source->clip) {
            Voice& voice = voices_[source];
            voice.seen = true;
            // Follows the source where it jumped (a new Play, a loop the source wrapped, a seek): the
            // mix runs ahead of the source's own clock by at most the output's latency.
            const float now = source->time();
            const bool restarted = voice.lastTime < 0 || (!source->loop && now + 1e-4f < voice.lastTime);
            double drift = std::fabs(voice.cursor - now);
            const double length = source->clip->length();
            if (source->loop && length > 0) drift = std::min(drift, std::fabs(length - drift));
            if (restarted || drift > 0.15) voice.cursor = now;
            voice.lastTime = now;
            voice.cursor =
                AddClip(*source->clip, voice.cursor, rate, source->loop, volume, out, frames, frequency_, channels_);
        }
        for (const AudioSource::OneShot& shot : source->oneShots())
            AddClip(*shot.clip, shot.time, rate, false, volume * shot.volumeScale, out, frames, frequency_, channels_);
    }
    std::erase_if(voices_, [](const auto& entry) { return !entry.second.seen; });
    for (std::size_t i = 0; i < frames * static_cast<std::size_t>(channels_); ++i)
        out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

}  // namespace Engine::Audio
