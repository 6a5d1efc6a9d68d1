/*
 * Builds clips from file contents and answers what a sound plays: its clip, volume and pitch.
 * FromText chooses between decoded samples and a bare length, and the getters choose between a
 * fixed value and a random draw.
 */
#include "studio/audio/Sound.h"

#include "platform/core/Random.h"
#include "platform/scene/DataAsset.h"

#include <stdexcept>

namespace VorlGames::VorlAudio::Runtime::Scripts {

std::shared_ptr<AudioClip> AudioClip::FromText(std::string_view text, std::string_view name) {
    // A WAV file brings its samples; a clip description only a length.
    if (text.starts_with("RIFF")) {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
        auto decoded =
            Engine::Audio::AudioClip::FromWav(std::string(name), std::span<const std::uint8_t>(bytes, text.size()));
        // Starts with length 0 and takes the samples if decoding worked. A broken WAV thus gives
        // an empty clip and not null.
        auto clip = std::make_shared<AudioClip>(std::string(name), 0.0f);
        if (decoded) clip->SetSamples(decoded->samples(), decoded->channels(), decoded->frequency());
        return clip;
    }
    float length = 0;
    const auto start = text.find_first_not_of(" \t\r\n");
    // Leading white space is skipped, so a description may start with a line break. Text that
    // opens with anything else, or cannot be read, keeps length 0.
    if (start != std::string_view::npos && text[start] == '{')
        if (auto file = Engine::DataAsset::Read<AudioClipFile>(text, name)) length = file->length;
    return std::make_shared<AudioClip>(std::string(name), length);
}

Engine::Task<std::shared_ptr<AudioClip>> Sound::GetAudioClipAsync() {
    std::shared_ptr<AudioClip> clip = co_await audioClipGetAsset.LoadAsync();
    // A null result becomes an exception here, so a caller awaiting the clip never receives null.
    if (!clip) throw std::runtime_error("No audio clip at '" + audioClipGetAsset.assetPath + "'");
    co_return clip;
}

float Sound::GetVolume() const {
    return useRandomVolume ? Engine::Random::Range(randomRangeVolume.x, randomRangeVolume.y) : defaultVolume;
}

float Sound::GetPitch() const {
    return useRandomPitch ? Engine::Random::Range(randomRangePitch.x, randomRangePitch.y) : defaultPitch;
}

}  // namespace VorlGames::VorlAudio::Runtime::Scripts
