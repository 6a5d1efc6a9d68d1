#include "studio/audio/Sound.h"

#include "platform/core/Random.h"
#include "platform/scene/DataAsset.h"

#include <stdexcept>

namespace VorlGames::VorlAudio::Runtime::Scripts {

std::shared_ptr<AudioClip> AudioClip::FromText(std::string_view text, std::string_view name) {
    float length = 0;
    // Audio data is not decoded; only a clip description gives a length.
    const auto start = text.find_first_not_of(" \t\r\n");
    if (start != std::string_view::npos && text[start] == '{')
        if (auto file = Engine::DataAsset::Read<AudioClipFile>(text, name)) length = file->length;
    return std::make_shared<AudioClip>(std::string(name), length);
}

Engine::Task<std::shared_ptr<AudioClip>> Sound::GetAudioClipAsync() {
    std::shared_ptr<AudioClip> clip = co_await audioClipGetAsset.LoadAsync();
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
