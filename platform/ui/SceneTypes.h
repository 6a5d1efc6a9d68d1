#pragma once

namespace Engine::UI {

// Registers the UI toolkit's transform and components for the scene data.
void RegisterSceneTypes();

}  // namespace Engine::UI
