#pragma once

namespace Tollmere {

// Registers the game's screen components for the scene data.
void RegisterGameUISceneTypes();

}  // namespace Tollmere
