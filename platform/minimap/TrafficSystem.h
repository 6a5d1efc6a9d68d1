#pragma once

#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"
#include "platform/core/Transform.h"

namespace Engine::Minimap {

// The city traffic's hook: it is told where the player is, and nothing else is asked of it yet.
class TrafficSystem : public Behaviour {
public:
    void SetPlayer(Transform* player) { player_ = Ref<Transform>(player); }
    Transform* player() const { return player_.get(); }

private:
    Ref<Transform> player_;
};

}  // namespace Engine::Minimap
