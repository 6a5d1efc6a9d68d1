#pragma once

#include "game/core/GameInitializables.h"
#include "game/world/interaction/Interactable.h"
#include "platform/core/Ref.h"
#include "studio/common/IInitializable.h"
#include "studio/common/Singleton.h"

#include <vector>

namespace Engine {
class Collider;
}

namespace Tollmere {

class GameMinimapItem;
class TriggerDeliveryCar;
class UpgradeContract;

// The day's fuel price (drawn each day, kept in the save) and the gas station's map marker.
class GasStationManager final : public VorlGames::Common::Singleton<GasStationManager>,
                                public VorlGames::VorlMisc::Initialization::IInitializable {
public:
    // Scene settings.
    int initializeOrder = GameInitializables::DEFAULT;
    float minFuelPrice = 1.0f;
    float maxFuelPrice = 2.0f;
    Engine::Ref<Tollmere::GameMinimapItem> gameMinimapItem;

    int InitializeOrder() const override { return initializeOrder; }
    void Initialize() override;

    float FuelPrice() const { return fuelPrice; }
    void SetFuelPrice(float value) { fuelPrice = value; }
    Tollmere::GameMinimapItem* GameMinimapItem() const { return gameMinimapItem.get(); }
    // Uniform in the price range, to two decimals (ties to even).
    float GetRandomFuelPrice() const;
    void UpdateGasStationMinimapPointActive();
    void OnDayChange();

private:
    float fuelPrice = 0.0f;
};

// A pump that opens the refuelling window while the van stands beside it.
class GasPump final : public Interactable {
public:
    // Scene settings.
    Engine::Ref<TriggerDeliveryCar> triggerDeliveryCar;

    bool deliveryCarInRange = false;
    float interactionCooldown = -1.0f;

    bool CanInteract(InteractionInfo& info) override;
    bool ShouldShowCantInteractInfo(InteractionInfo& info) override;
    void Interact() override;
    void SetInteractionCooldown(float seconds) { interactionCooldown = seconds; }
    void DeliveryCarOnTriggerEnter(Engine::Collider& collider);
    void DeliveryCarOnTriggerExit(Engine::Collider& collider);

protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    bool subscribed_ = false;
};

// The mechanic: repair for money, or the fuel-tank upgrade.
class MechanicInteractable final : public Interactable {
public:
    bool CanInteract(InteractionInfo& info) override;
    void Interact() override;
};

// The dealer's display vans: those of the cargo upgrades not bought yet are shown.
class CarDealerCars final : public Engine::SceneBehaviour {
public:
    std::vector<Engine::Ref<Engine::SceneObject>> cars;

    void UpdateCarsActive();
    void ContractManagerOnOnUpgradeUpgradeContract(UpgradeContract* contract, float price);

protected:
    void Start() override;
    void OnDestroy() override;

private:
    bool subscribed_ = false;
};

}  // namespace Tollmere
