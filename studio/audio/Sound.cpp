#include "studio/audio/Sound.h"

#include "platform/core/Random.h"
#include "platform/storage/Resources.h"

namespace VorlGames::VorlAudio {

float Sound::GetVolume() const {
    return useRandomVolume ? Engine::Random::Range(randomRangeVolume.x, randomRangeVolume.y) : defaultVolume;
}

float Sound::GetPitch() const {
    return useRandomPitch ? Engine::Random::Range(randomRangePitch.x, randomRangePitch.y) : defaultPitch;
}

std::shared_ptr<const AudioClip> Sound::GetAudioClip() {
    if (directClip) return directClip;
    if (!loadedClip_ && !clipPath.empty() && Engine::Storage::Resources::Exists(clipPath))
        loadedClip_ = std::make_shared<AudioClip>(AudioClip{clipPath});
    return loadedClip_;
}

Engine::Task<std::shared_ptr<const AudioClip>> Sound::GetAudioClipAsync() {
    // Resources load synchronously here; the task form keeps callers ready for a slower backend.
    return Engine::Tasks::FromResult(GetAudioClip());
}

void Sound::ReleaseAsset() { loadedClip_.reset(); }

}  // namespace VorlGames::VorlAudio
