/*
 * Registers the input components by name, so that they can be created from scene data.
 */
#include "platform/input/SceneTypes.h"

#include "platform/input/EventSystem.h"
#include "platform/input/OnScreenStick.h"
#include "platform/scene/ComponentRegistry.h"

namespace Engine::Input {

void RegisterSceneTypes() {
    ComponentRegistry::Register<EventSystem>("EventSystem");
    ComponentRegistry::Register<InputModule>("InputModule");
    // The stick also names its two public fields; its press state stays out.
    ComponentRegistry::Register<OnScreenStick>("OnScreenStick", [](auto& f) {
        f.Field("controlPath", &OnScreenStick::controlPath).Field("movementRange", &OnScreenStick::movementRange);
    });
}

}  // namespace Engine::Input
