#pragma once

namespace Engine::Input {

// Makes the event system, its input module and the on-screen stick available to scene files by
// their type names.
void RegisterSceneTypes();

}  // namespace Engine::Input
