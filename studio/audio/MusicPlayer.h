#pragma once

#include "platform/core/SceneBehaviour.h"

#include <memory>

namespace VorlGames::VorlAudio::Runtime::Scripts {
class Sound;
}

namespace VorlGames::VorlAudio::Runtime::Scripts::Components {

// Starts a music sound on the audio manager's default music channel.
class MusicPlayer final : public Engine::SceneBehaviour {
public:
    bool playOnStart = true;
    std::shared_ptr<Sound> musicSound;

    void StartPlay();
    void ChangeMusic(const std::shared_ptr<Sound>& music);

protected:
    void Start() override;
};

}  // namespace VorlGames::VorlAudio::Runtime::Scripts::Components
