#pragma once

namespace VorlGames::VorlLocalization::Runtime {

// Registers the localization module's manager and its language assets ("LocaleData") for the scene
// data.
void RegisterSceneTypes();

}  // namespace VorlGames::VorlLocalization::Runtime
