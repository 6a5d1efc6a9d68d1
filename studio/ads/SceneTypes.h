#pragma once

namespace VorlGames::VorlAds::Runtime {

// Registers the ads facade for the scene data.
void RegisterSceneTypes();

}  // namespace VorlGames::VorlAds::Runtime
