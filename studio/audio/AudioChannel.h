#pragma once

#include "platform/audio/AudioSource.h"
#include "platform/core/Ref.h"
#include "platform/core/Task.h"

#include <memory>
#include <string>

namespace Engine {
class Transform;
}

namespace VorlGames::VorlAudio::Runtime::Scripts {

class AudioCategory;
class Sound;

// One channel of the audio manager: a category, a volume and a source that holds at most one
// looping sound at a time.
class AudioChannel {
public:
    const AudioCategory* category = nullptr;
    std::shared_ptr<const AudioCategory> categoryAsset;  // keeps a category read from data alive
    float volume = 1;
    Engine::Ref<Engine::Audio::AudioSource> source;
    std::shared_ptr<Sound> currentSound;

    const AudioCategory* Category() const { return category; }
    // A child object named after the category, carrying the channel's source.
    void Initialize(Engine::Transform& parent);
    void SetVolume(float value);
    void SetCurrentSound(std::shared_ptr<Sound> sound) { currentSound = std::move(sound); }
    void PlaySoundLoop(const std::shared_ptr<Sound>& sound);
    Engine::Task<> PlaySoundLoopAsync(std::shared_ptr<Sound> sound);
    void PlayOneShotSound(const std::shared_ptr<Sound>& sound);
    void SetMute(bool value);
    void SetPause(bool value);
    // Only a channel holding a current sound stops; one-shots play out.
    void Stop();

private:
    std::string CategoryName() const;
};

}  // namespace VorlGames::VorlAudio::Runtime::Scripts
