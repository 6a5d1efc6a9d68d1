#pragma once

namespace Engine::Input {

// Makes the event system, its input module and the on-screen stick available to scene files.
void RegisterInputSceneTypes();

}  // namespace Engine::Input
