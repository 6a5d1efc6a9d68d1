#pragma once

namespace VorlGames::Common {

// Registers the common runtime's scene components (the initialisation handler) for the scene data.
void RegisterSceneTypes();

}  // namespace VorlGames::Common
