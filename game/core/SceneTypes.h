#pragma once

namespace Tollmere {

// Registers the game core's scene components (game manager, save store) for the scene data.
void RegisterGameCoreSceneTypes();

}  // namespace Tollmere
