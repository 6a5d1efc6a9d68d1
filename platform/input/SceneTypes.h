#pragma once

namespace Engine::Input {

// Makes the event system and its input module available to scene files by their type names.
void RegisterSceneTypes();

}  // namespace Engine::Input
