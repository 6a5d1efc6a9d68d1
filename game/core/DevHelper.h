#pragma once

#include "platform/core/SceneObject.h"
#include "platform/core/SceneBehaviour.h"
#include "platform/core/Ref.h"

#include <vector>

namespace Tollmere {

// Hides a chosen set of scene objects on request (bound to a developer control).
class DevHelper final : public Engine::SceneBehaviour {
public:
    std::vector<Engine::Ref<Engine::SceneObject>> objectsToHide;

    void HideObjects() {
        for (const auto& object : objectsToHide)
            if (Engine::SceneObject* target = object.get()) target->SetActive(false);
    }
};

}  // namespace Tollmere
