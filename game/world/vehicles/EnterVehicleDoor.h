#pragma once

#include "game/world/interaction/Interactable.h"
#include "platform/core/Ref.h"

namespace Tollmere {

class Vehicle;

// A vehicle's door: a tap gets the player in, unless something is carried.
class EnterVehicleDoor final : public Interactable {
public:
    Engine::Ref<Vehicle> vehicle;

    void Interact() override;
    bool CanInteract(InteractionInfo& info) override;
    bool ShouldShowCantInteractInfo(InteractionInfo& info) override;

protected:
    void Start() override;
};

// The bed: a tap opens the end-of-day popup, unless the trucks still wait for the player.
class NextDayInteractable final : public Interactable {
public:
    void Interact() override;
    bool CanInteract(InteractionInfo& info) override;
    bool ShouldShowCantInteractInfo(InteractionInfo& info) override;
};

}  // namespace Tollmere
