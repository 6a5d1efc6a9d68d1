#pragma once

#include "platform/core/GameObject.h"
#include "platform/core/MonoBehaviour.h"
#include "platform/core/Ref.h"

#include <vector>

namespace Tollmere {

// Hides a chosen set of scene objects on request (bound to a developer control).
class DevHelper final : public Engine::MonoBehaviour {
public:
    std::vector<Engine::Ref<Engine::GameObject>> objectsToHide;

    void HideObjects() {
        for (const auto& object : objectsToHide)
            if (Engine::GameObject* target = object.get()) target->SetActive(false);
    }
};

}  // namespace Tollmere
