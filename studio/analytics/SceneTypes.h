#pragma once

namespace VorlGames::VorlAnalytics::Scripts {

// Registers the analytics module's scene components for the scene data.
void RegisterSceneTypes();

}  // namespace VorlGames::VorlAnalytics::Scripts
