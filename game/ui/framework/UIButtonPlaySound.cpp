/*
 * Hands the assigned press sound to the audio manager, staying silent when no sound is set or no
 * manager exists.
 */
#include "game/ui/framework/UIButtonPlaySound.h"

#include "studio/audio/AudioManager.h"

namespace VorlGames::VorlUI::Runtime::Scripts::Components {

void UIButtonPlaySound::PlayOnPressSound() {
    if (!onPressSound) return;
    if (VorlAudio::Runtime::Scripts::AudioManager* manager = VorlAudio::Runtime::Scripts::AudioManager::Instance())
        manager->PlaySfx(onPressSound);
}

}  // namespace VorlGames::VorlUI::Runtime::Scripts::Components
