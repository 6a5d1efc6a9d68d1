/*
 * Hands a music sound to the current audio manager: Start and StartPlay both end in ChangeMusic,
 * which does nothing while no manager exists.
 */
#include "studio/audio/MusicPlayer.h"

#include "studio/audio/AudioManager.h"

namespace VorlGames::VorlAudio::Runtime::Scripts::Components {

void MusicPlayer::Start() {
    if (playOnStart) StartPlay();
}

void MusicPlayer::StartPlay() { ChangeMusic(musicSound); }

void MusicPlayer::ChangeMusic(const std::shared_ptr<Sound>& music) {
    if (AudioManager* manager = AudioManager::Instance()) manager->PlayMusic(music);
}

}  // namespace VorlGames::VorlAudio::Runtime::Scripts::Components
