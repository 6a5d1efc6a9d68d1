#pragma once

namespace VorlGames::VorlReview::Runtime {

// Registers the review module's scene components for the scene data.
void RegisterSceneTypes();

}  // namespace VorlGames::VorlReview::Runtime
