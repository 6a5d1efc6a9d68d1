/*
 * Passes value to the application in Awake, so later changes to the field have no effect.
 */
#include "game/core/TargetFrameRate.h"

#include "platform/core/Application.h"

namespace VorlGames::VorlMisc {

void TargetFrameRate::Awake() { Engine::Application::SetTargetFrameRate(value); }

}  // namespace VorlGames::VorlMisc
