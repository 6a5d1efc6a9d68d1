#pragma once

namespace Engine::Render {

// Makes the camera, light, mesh renderer and camera rig available to scene files by their type names.
void RegisterSceneTypes();

}  // namespace Engine::Render
