#include "platform/input/SceneTypes.h"

#include "platform/input/EventSystem.h"
#include "platform/scene/ComponentRegistry.h"

namespace Engine::Input {

void RegisterSceneTypes() {
    ComponentRegistry::Register<EventSystem>("EventSystem");
    ComponentRegistry::Register<InputModule>("InputModule");
}

}  // namespace Engine::Input
