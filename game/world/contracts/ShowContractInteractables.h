#pragma once

#include "game/world/contracts/DeliveryContract.h"
#include "game/world/interaction/Interactable.h"
#include "game/world/contracts/UpgradeContract.h"

#include <memory>

namespace Tollmere {

// Opens the buy popup of a delivery contract from the world.
class ShowDeliveryContractUpgradeInteractable : public Interactable {
public:
    std::shared_ptr<DeliveryContract> deliveryContract;

    void Interact() override;
    bool CanInteract(InteractionInfo& info) override;
};

// Opens the popup of an upgrade from the world.
class ShowUpgradeInteractable : public Interactable {
public:
    std::shared_ptr<UpgradeContract> upgradeContract;

    void Interact() override;
    bool CanInteract(InteractionInfo& info) override;
};

}  // namespace Tollmere
