#pragma once

#include "platform/core/Behaviour.h"

#include <memory>

namespace VorlGames::VorlAudio::Runtime::Scripts {
class Sound;
}

namespace VorlGames::VorlUI::Runtime::Scripts::Components {

// The sound a control plays when pressed, as a one-shot of the default effects channel. One per object.
class UIButtonPlaySound : public Engine::Behaviour {
public:
    std::shared_ptr<VorlAudio::Runtime::Scripts::Sound> onPressSound;

    void PlayOnPressSound();
};

}  // namespace VorlGames::VorlUI::Runtime::Scripts::Components
