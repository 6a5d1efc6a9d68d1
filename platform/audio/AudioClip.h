#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Engine::Audio {

// A sound asset: its name, length and, when its audio was decoded, its samples. Shared by the sources
// that play it. A clip known by name only (no samples) keeps time but is silent.
class AudioClip {
public:
    AudioClip(std::string name, float lengthSeconds)
        : name_(std::move(name)), length_(lengthSeconds < 0.0f ? 0.0f : lengthSeconds) {}
    static std::shared_ptr<AudioClip> Create(std::string name, float lengthSeconds) {
        return std::make_shared<AudioClip>(std::move(name), lengthSeconds);
    }
    // Decodes a RIFF WAVE file: PCM of 8, 16, 24 or 32 bits, or 32-bit float, any rate, one or more
    // channels. None, with an error line naming the clip, when the bytes are no such file.
    static std::shared_ptr<AudioClip> FromWav(std::string name, std::span<const std::uint8_t> bytes);
    // A WAV resource of data/ ("Audio/Horn"); none, with an error line, when missing or broken.
    static std::shared_ptr<AudioClip> LoadWav(std::string_view resourceName);

    const std::string& name() const { return name_; }
    float length() const { return length_; }

    // Interleaved samples in -1..1; empty when the clip was not decoded.
    const std::vector<float>& samples() const { return samples_; }
    int channels() const { return channels_; }
    int frequency() const { return frequency_; }
    // Sample frames (one sample per channel each).
    std::size_t frameCount() const { return channels_ > 0 ? samples_.size() / static_cast<std::size_t>(channels_) : 0; }
    // Replaces the samples; the length follows them.
    void SetSamples(std::vector<float> interleaved, int channels, int frequency);

private:
    std::string name_;
    float length_;
    std::vector<float> samples_;
    int channels_ = 0;
    int frequency_ = 0;
};

}  // namespace Engine::Audio
