/*
 * Keeps one truck's day in public flags that the trucks manager writes and that the truck's own
 * queries and texts sit beside. Parcels are held in two separate places: the stacks that the
 * player unloads, and the pick-up storage that the player fills before a shipment. The menu, the
 * ghost and the driver are separate interactables that each refer back to the truck. Parcel
 * changes come in through private handlers, which raise argument-free events for outside
 * listeners.
 */
#pragma once

#include "game/world/contracts/DeliveryContract.h"
#include "game/world/interaction/Interactable.h"
#include "game/world/city/Npc.h"
#include "game/world/parcels/PackagePlace.h"
#include "game/world/parcels/PackagesStorage.h"
#include "platform/core/Event.h"
#include "platform/core/Ref.h"
#include "platform/core/SceneBehaviour.h"
#include "platform/core/Task.h"
#include "platform/core/Vector3.h"
#include "platform/render/WorldText.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace VorlGames::VorlAudio::Runtime::Scripts {
// The sound is held through a shared_ptr, which accepts an incomplete type, so a forward
// declaration is enough here.
class Sound;
}

namespace Tollmere {

// Declared early because the interactables refer to the truck while the truck, defined last,
// refers back to them.
class DeliveryTruck;

// The truck's menu: unloading, shipping and the contract's upgrade.
class DeliveryTruckInteractable : public Interactable {
public:
    Engine::Ref<Tollmere::DeliveryTruck> deliveryTruck;

    void Interact() override;
    bool CanInteract(InteractionInfo& info) override;

protected:
    void Start() override;
};

// The placeholder model of a truck that is not due today; it offers the summon.
class DeliveryTruckGhostInteractable : public Interactable {
public:
    Engine::Ref<Tollmere::DeliveryTruck> deliveryTruck;

    void Interact() override;
    bool CanInteract(InteractionInfo& info) override;
};

// The truck's driver: stands at his point, opens the truck's menu, and walks off after a shipment.
class DeliveryTruckDriverNpc : public Npc {
public:
    // Scene settings.
    Engine::Ref<Engine::Transform> defaultPoint;
    Engine::Ref<Tollmere::DeliveryTruck> deliveryTruck;
    Engine::Ref<Tollmere::LookAtPlayerNpc> lookAtPlayerNpc;
    Engine::Ref<Engine::Transform> exitPoint;

    void ResetToDefaultPoint();
    void MoveToExitPoint();
    void Interact() override;
    bool CanInteract(InteractionInfo& info) override;
    bool ShouldShowCantInteractInfo(InteractionInfo& info) override;
};

// One contract's truck at the base: its unload piles, its pick-up hold, its doors and its day.
class DeliveryTruck : public Engine::SceneBehaviour {
public:
    // Scene settings.
    std::shared_ptr<Tollmere::DeliveryContract> deliveryContract;
    Engine::Ref<DeliveryTruckInteractable> truckInteractable;
    Engine::Ref<Engine::Render::WorldText> activeInfoText;
    std::vector<Engine::Ref<PackagePlaceStack>> packagesStacks;
    Engine::Ref<PackagesStorage> pickUpPackagesStorage;
    Engine::Ref<PackagesStorageInteractable> pickUpPackagesStorageInteractable;
    std::vector<Engine::Ref<Engine::SceneObject>> fillStorageStates;
    Engine::Ref<Engine::Transform> leftDoorPivot;
    Engine::Vector3 leftDoorCloseLocalEulerAngles;
    Engine::Vector3 leftDoorOpenLocalEulerAngles;
    Engine::Ref<Engine::Transform> rightDoorPivot;
    Engine::Vector3 rightDoorCloseLocalEulerAngles;
    Engine::Vector3 rightDoorOpenLocalEulerAngles;
    Engine::Ref<Engine::Transform> elevatorPivot;
    Engine::Vector3 elevatorCloseLocalPosition;
    Engine::Vector3 elevatorOpenLocalPosition;
    Engine::Vector3 elevatorCloseLocalEulerAngles;
    Engine::Vector3 elevatorOpenLocalEulerAngles;
    float openCloseAnimDuration = 0.3f;
    std::shared_ptr<VorlGames::VorlAudio::Runtime::Scripts::Sound> shipmentSound;
    Engine::Ref<Engine::SceneObject> activeTruckObject;
    Engine::Ref<Engine::SceneObject> ghostTruckObject;
    std::vector<Engine::Ref<Engine::Render::WorldText>> nameLabels;
    Engine::Ref<Engine::SceneObject> boardBeforeContractSeller;
    Engine::Ref<Engine::SceneObject> contractSellerNpc;
    Engine::Ref<DeliveryTruckDriverNpc> deliveryTruckDriverNpc;

    // Cleared at each day change and again by a summon. Together with ComeToday it splits the
    // visible trucks into those that leave today and those still waiting to be shipped.
    bool Shipped = false;
    // The manager sets this to match what it shows: true with the real truck, false with the
    // ghost.
    bool ComeToday = false;
    // Blocks a second summon until the next day change clears it. The saved copy lets a summoned
    // truck come back as the real one when the game is loaded.
    bool Summoned = false;
    bool ghostActive = false;
    Engine::Event<> PlayerShipTruck;
    // Raised when a parcel is removed from a stack. The event carries no parcel, so a listener
    // that needs details has to query the truck.
    Engine::Event<> PlayerGrabPackageOnStacks;
    Engine::Event<> PlayerPutInPackageIntoPackagesStorage;

    // A truck without a contract yields an empty id instead of dereferencing null.
    std::string GetId() const { return deliveryContract ? deliveryContract->id : std::string(); }
    // Non-owning and possibly null. This method hides the type of the same name inside the class,
    // which is why the type is written with its namespace here.
    Tollmere::DeliveryContract* DeliveryContract() const { return deliveryContract.get(); }
    // A missing contract counts as locked, so callers can use this as their null check too.
    bool IsContractActive() const { return deliveryContract && deliveryContract->IsUnlocked(); }
    // Changes the flag alone. The visible model and the saved record need their own calls.
    void SetComeToday(bool value) { ComeToday = value; }
    void SetIsSummoned(bool value) { Summoned = value; }
    void ResetShipped() { Shipped = false; }
    bool IsGhostActive() const { return ghostActive; }

    const std::vector<Engine::Ref<PackagePlaceStack>>& GetPackagesStacks() const { return packagesStacks; }
    std::vector<Package*> GetPackagesOnStacks() const;
    // Builds the whole parcel list on each call, and IsEmpty goes through it as well, so keep the
    // result when it is needed repeatedly in a loop.
    int GetPackagesCountOnStacks() const { return static_cast<int>(GetPackagesOnStacks().size()); }
    // Looks at the unload stacks alone: parcels in the pick-up storage do not make the truck count
    // as not empty.
    bool IsEmpty() const { return GetPackagesCountOnStacks() == 0; }
    bool AnyDeliveryToCityPackage() const;
    // A parcel still bound for the city is the one bar tested here. How many parcels have been
    // loaded plays no part.
    bool CanBeShip() const { return !AnyDeliveryToCityPackage(); }
    std::vector<Package*> GetPackagesInside() const;
    std::vector<std::string> GetPackagesInsideIds() const;
    int GetMaxPackagesInsideCapacity() const;
    float GetShipmentReward() const;
    // The first number is the priority orders and the second the non-priority ones; callers unpack
    // the pair in that order.
    std::pair<int, int> GetRandomNewPackagesCount() const;
    bool ShouldNewPackagesBeDeliveryToday() const;
    bool IsComingNextDay() const;
    bool ShouldShowBoardBeforeContractSeller() const;
    bool ShouldShowContractSeller() const;

    // True selects the real truck and false the ghost.
    void SetTruckObjectActiveOrGhost(bool value);
    // Passing false is how a locked truck's place is cleared of its model while the board or the
    // seller stands there.
    void SetTruckObjectActiveTotal(bool value);
    void ShowTruckTexts(bool value);
    void SetBoardBeforeContractSellerActive(bool value);
    void SetContractSellerActive(bool value);
    void HideContractSeller() { SetContractSellerActive(false); }
    void SetContractDriverActive(bool value);
    void SetTruckOpen(bool state, bool instant);

    void InitAndLoadPackages(bool contractActive);
    // Each list element is one order of that size, so a repeated size means several orders.
    void AddNewOrdersAndSpawnTheirPackages(const std::vector<PackageSize>& prioritySizes,
                                           const std::vector<PackageSize>& nonPrioritySizes);
    void AddNewOrdersAndSpawnTheirPackages(int priorityCount, int nonPriorityCount);
    void AddNewOrdersAndSpawnTheirPackages(int count);
    void SetPackagesOnStacks(const std::vector<Package*>& parcels);
    std::vector<Package*> MoveAllPackagesFromStacksToPlayerBaseRacks();
    void AcceptShipmentAndCloseTruck(float reward, int packagesCount);
    void ClearPickupPackagesStorage();
    void UpdateStatus();
    void UpdateActiveText();
    void UpdatePackagesStatusVisible();
    void UpdateSaveData();
    void FixPackages();
    void DestroyAndRemovePackageDelayed(Package& parcel);

    // The text the status rules give now.
    std::string StatusText() const;

protected:
    void OnDestroy() override;

private:
    void OnPackagesStackChanged();
    void OnStackPackageRemoved(Package*) { PlayerGrabPackageOnStacks.Raise(); }
    void OnHoldPackageAdded(Package*) { PlayerPutInPackageIntoPackagesStorage.Raise(); }
    // Drops the parcel argument so that a parcel event can reach the shared HoldChanged.
    void OnHoldChanged(Package*) { HoldChanged(); }
    void HoldChanged();
    void OnUpgradeDeliveryContract(Tollmere::DeliveryContract* contract, float price);
    void ShowShipmentQuickInfo(float reward) const;
    std::string ReturnDayText() const;
    // One arrival order: without a priority the order draws its own due day.
    struct ArrivalOrder {
        std::optional<bool> priority;
        std::optional<PackageSize> size;
    };
    // Makes the orders one by one until the customer spots run out, puts what was made on the
    // unload piles, then refreshes the status and the record.
    void SpawnOrdersOntoStacks(const std::vector<ArrivalOrder>& orders, bool logCounts);
    // Takes a Ref instead of a plain reference because the parcel may be destroyed by other code
    // while the task is waiting.
    Engine::Task<> DestroyPackageLater(Engine::Ref<Package> parcel);

    bool subscribed_ = false;
};

}  // namespace Tollmere
