#pragma once

namespace Engine::Input {

// Makes the on-screen stick available to scene files.
void RegisterInputSceneTypes();

}  // namespace Engine::Input
