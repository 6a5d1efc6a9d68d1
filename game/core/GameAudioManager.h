#pragma once

#include "platform/core/Ref.h"
#include "studio/audio/MusicPlayer.h"
#include "studio/common/Singleton.h"

namespace Tollmere {

// Chooses between the default music and the music played while driving.
class GameAudioManager final : public VorlGames::Common::Singleton<GameAudioManager> {
public:
    // Scene settings.
    Engine::Ref<VorlGames::VorlAudio::Runtime::Scripts::Components::MusicPlayer> defaultMusic;
    Engine::Ref<VorlGames::VorlAudio::Runtime::Scripts::Components::MusicPlayer> vehicleMusic;

    void PlayDefaultMusic() {
        if (auto* player = defaultMusic.get()) player->StartPlay();
    }
    void PlayVehicleMusic() {
        if (auto* player = vehicleMusic.get()) player->StartPlay();
    }
};

}  // namespace Tollmere
