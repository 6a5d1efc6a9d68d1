#pragma once

#include "game/world/interaction/Interactable.h"
#include "platform/core/Event.h"
#include "platform/core/Ref.h"
#include "platform/core/Transform.h"
#include "platform/tween/Tween.h"

#include <vector>

namespace Tollmere {

// One leaf of a door and its two local angles (Euler degrees).
struct DoorPivot {
    Engine::Ref<Engine::Transform> pivot;
    Engine::Vector3 closedPivotsRotation;
    Engine::Vector3 openPivotsRotation;

    Engine::Tweening::Tween Open(float duration) const;
    Engine::Tweening::Tween Close(float duration) const;
};

// A door that swings open or shut when tapped; a tap while it swings does nothing.
class Door : public Interactable {
public:
    // Scene settings.
    float duration = 0.3f;
    std::vector<DoorPivot> doorPivots;
    bool open = false;

    bool whileAnimation = false;
    // Raised when a swing starts.
    Engine::Event<> OnOpen;
    Engine::Event<> OnClose;

    void Interact() override;
    bool CanInteract(InteractionInfo& info) override;
    virtual void Open();
    virtual void Close();

private:
    void Swing(bool toOpen);
};

}  // namespace Tollmere
