/*
 * Turns what the player does into tutorial progress: the handlers that a step attaches while it is
 * current either call Complete() or, in most counted kinds, AddProgress(1.0f) for each event. What
 * a step is about, such as a truck, a contract or a trigger, is a public field, so it can be
 * filled in from outside and must be in place before the step becomes current. The play-through
 * finds a step by its index in the manager's list, casts it to its kind and reads that field to
 * learn what to buy.
 */
#pragma once

#include "game/world/tutorial/TutorialObjective.h"
#include "platform/core/Ref.h"

#include <array>
#include <memory>
#include <string>

namespace Engine {
class Collider;
}

namespace Tollmere {

class DeliveryContract;
class DeliveryTruck;
class GameMinimapItem;
class NpcCityPoint;
class Package;
class PackagesStorage;
class TriggerPlayer;
class UpgradeContract;
class Vehicle;

// The objective kinds of the tutorial's steps. Each listens, while it is the current step, to the game
// event that shows its goal; many first look whether the goal is already reached and then complete
// half a second later.

// A kind that counts whole units towards `requiredCount`; its text reads
// "{description}: {progress}/{required}" followed by the kind's tag.
class CountedTutorialObjective : public TutorialObjective {
public:
    // The default holds only where a step sets no count of its own. The play-through passes its
    // pick-up step with the two pick-ups the city offers, which a count of 3 would not allow.
    int requiredCount = 3;
    float RequiredProgress() const override { return static_cast<float>(requiredCount); }
    std::string GetDescription() const override;

protected:
    // An override must return text that outlives the call, as the string literals below do; a view
    // of a local string would dangle. Left empty, the text ends at the numbers, as in
    // "{description}: 1/3".
    virtual std::string_view CountSuffix() const { return {}; }
    // Takes `count` as the progress; when it already reaches the goal, completes shortly and answers true.
    bool CompletesFromCount(float count);
};

class BuyUnlockDeliveryContractObjective final : public TutorialObjective {
public:
    std::shared_ptr<DeliveryContract> deliveryContract;
    void SetActive() override;
    void SetInactive() override;
    std::string GetDescription() const override;

protected:
    // A literal, so renaming the class does not change the reported kind.
    std::string_view KindName() const override { return "BuyUnlockDeliveryContractObjective"; }

private:
    void OnUnlockedDeliveryContract(DeliveryContract* contract, float price);
};

class BuyUpgradeObjective final : public TutorialObjective {
public:
    // May still be locked when the step begins. The play-through then reckons the cost as unlock
    // price plus upgrade price, and taps the buy button up to twice, since the first tap may only
    // unlock.
    std::shared_ptr<UpgradeContract> upgradeContract;
    int requiredLevel = 0;
    void SetActive() override;
    void SetInactive() override;
    std::string GetDescription() const override;

protected:
    std::string_view KindName() const override { return "BuyUpgradeObjective"; }

private:
    void OnUpgradeUpgradeContract(UpgradeContract* contract, float price);
};

class ClickDeliveryMinimapItemObjective final : public TutorialObjective {
public:
    void SetActive() override;
    void SetInactive() override;

protected:
    std::string_view KindName() const override { return "ClickDeliveryMinimapItemObjective"; }

private:
    void OnMapItemClicked(GameMinimapItem* item);
};

class ClickPickupMinimapItemObjective final : public TutorialObjective {
public:
    void SetActive() override;
    void SetInactive() override;

protected:
    std::string_view KindName() const override { return "ClickPickupMinimapItemObjective"; }

private:
    void OnMapItemClicked(GameMinimapItem* item);
};

// Counts every delivery since the game began, not only those made during this step.
class DeliverPackagesObjective final : public CountedTutorialObjective {
public:
    void SetActive() override;
    void SetInactive() override;

protected:
    std::string_view KindName() const override { return "DeliverPackagesObjective"; }
    std::string_view CountSuffix() const override { return " <sprite=\"MapTags\" index=2>"; }

private:
    // Not a plain AddProgress(1.0f), because the progress is a total for the whole game. With a
    // count of 3 and one parcel delivered in the step before, this step opens at 1/3 and two more
    // deliveries finish it.
    void OnPackageDeliveryComplete();
};

class EnterPlayerTriggerObjective final : public TutorialObjective {
public:
    Engine::Ref<TriggerPlayer> triggerPlayer;
    void SetActive() override;
    void SetInactive() override;

protected:
    std::string_view KindName() const override { return "EnterPlayerTriggerObjective"; }

private:
    void OnTriggerEnter(Engine::Collider& collider);
};

class EnterVehicleObjective final : public TutorialObjective {
public:
    // The numbers are written out, so a vehicle added at the end leaves the existing values alone.
    enum class Vehicles { Forklift = 0, DeliveryCar = 1 };
    Vehicles vehicleType = Vehicles::DeliveryCar;
    Engine::Ref<Vehicle> vehicle;
    void SetActive() override;
    void SetInactive() override;

protected:
    std::string_view KindName() const override { return "EnterVehicleObjective"; }

private:
    // Has no argument and no condition, so the vehicle it is attached to decides everything:
    // attached to the wrong one, entering that would complete the step.
    void OnVehicleEnter() { Complete(); }
};

class GoSleepObjective final : public TutorialObjective {
public:
    void SetActive() override;
    void SetInactive() override;

protected:
    std::string_view KindName() const override { return "GoSleepObjective"; }

private:
    // The step ends with the new day, not with the tap on the bed. The play-through accepts the
    // end-of-day popup, runs the clock to day 1 and then expects the next step.
    void OnDayBegin();
};

// Counts from the step's restored progress.
class LoadPackagesIntoDeliveryTruckPackageStorage final : public CountedTutorialObjective {
public:
    Engine::Ref<DeliveryTruck> deliveryTruck;
    void SetActive() override;
    void SetInactive() override;

protected:
    std::string_view KindName() const override { return "LoadPackagesIntoDeliveryTruckPackageStorage"; }

private:
    // Adds one per parcel put in, and nothing in this class takes one off again. Restored at 1 of
    // 2, the step needs one more.
    void OnPutInPackage() { AddProgress(1.0f); }
    // Separate from the public deliveryTruck, which outside code can reassign; this private
    // reference can keep naming the truck whose events are attached.
    Engine::Ref<DeliveryTruck> listened_;
};

class OpenMinimapObjective final : public TutorialObjective {
public:
    void SetActive() override;
    void SetInactive() override;

protected:
    std::string_view KindName() const override { return "OpenMinimapObjective"; }

private:
    void OnMapShown();
};

class PickupPackagesObjective final : public CountedTutorialObjective {
public:
    void SetActive() override;
    void SetInactive() override;

protected:
    std::string_view KindName() const override { return "PickupPackagesObjective"; }
    std::string_view CountSuffix() const override { return " <sprite=\"MapTags\" index=3>"; }

private:
    void OnPackagePickupComplete() { AddProgress(1.0f); }
};

class PutInPackageIntoDeliveryCarStorage final : public TutorialObjective {
public:
    void SetActive() override;
    void SetInactive() override;

protected:
    std::string_view KindName() const override { return "PutInPackageIntoDeliveryCarStorage"; }

private:
    void OnPackageAdded();
};

class PutInPackageIntoPlayerBaseRack final : public TutorialObjective {
public:
    void SetActive() override;
    void SetInactive() override;

protected:
    std::string_view KindName() const override { return "PutInPackageIntoPlayerBaseRack"; }

private:
    // Completes on whichever parcel is racked; the event brings no parcel to compare.
    void OnPackageAddedOnRack() { Complete(); }
};

class RefuelDeliveryCarObjective final : public TutorialObjective {
public:
    void SetActive() override;
    void SetInactive() override;

protected:
    std::string_view KindName() const override { return "RefuelDeliveryCarObjective"; }

private:
    void OnRefuelComplete();
};

class ScanPackageObjective final : public TutorialObjective {
public:
    void SetActive() override;
    void SetInactive() override;

protected:
    std::string_view KindName() const override { return "ScanPackageObjective"; }

private:
    void OnPackageScanned() { Complete(); }
};

class SetToolObjective final : public TutorialObjective {
public:
    // A tool id such as "scanner" or "hands". The change event carries no tool, so the handler has
    // to look up the one in hand.
    std::string wantedPlayerToolId;
    void SetActive() override;
    void SetInactive() override;

protected:
    std::string_view KindName() const override { return "SetToolObjective"; }

private:
    void OnToolChanged();
};

class ShipDeliveryTruckObjective final : public TutorialObjective {
public:
    Engine::Ref<DeliveryTruck> deliveryTruck;
    void SetActive() override;
    void SetInactive() override;

protected:
    std::string_view KindName() const override { return "ShipDeliveryTruckObjective"; }

private:
    void OnShipTruck() { Complete(); }
    Engine::Ref<DeliveryTruck> listened_;
};

// Done once the truck's stacks are empty and the last parcel taken from them has been put down.
class WaitForEmptyDeliveryTruckCargo final : public TutorialObjective {
public:
    Engine::Ref<DeliveryTruck> deliveryTruck;
    void SetActive() override;
    void SetInactive() override;

protected:
    std::string_view KindName() const override { return "WaitForEmptyDeliveryTruckCargo"; }

private:
    // Taking the last parcel empties the stacks but leaves it in the player's hands, so this event
    // alone cannot finish the step; OnGrabbedChanged covers the moment it is put down.
    void OnGrabPackageOnStacks();
    void OnGrabbedChanged();
    Engine::Ref<DeliveryTruck> listened_;
};

// The first delivery in four stages: drive to a customer whose parcel is in the van, get out and take
// the parcel from the van, hand it over, collect the money. The stage lives only in memory.
class DriveToNpcCityPointAndCompleteDeliveryObjective final : public TutorialObjective {
public:
    // Text keys in stage order, so stages 0 to 3 are the valid indexes; a new stage needs a new
    // entry and a larger array.
    std::array<std::string, 4> descriptions{"UI_TUTORIAL_DRIVE_TO_NPC_CITY_POINT",
                                            "UI_TUTORIAL_TAKE_OUT_PACKAGE_FROM_DELIVERY_CAR",
                                            "UI_TUTORIAL_GIVE_PACKAGE_TO_NPC", "UI_TUTORIAL_GET_MONEY"};
    int tempProgress = 0;
    Engine::Ref<NpcCityPoint> npcCityPoint;

    void SetActive() override;
    // Detaches nothing and hides no hints, unlike a kind whose SetInactive undoes its SetActive.
    void SetInactive() override {}
    void OnSetActive() override;
    std::string GetDescription() const override;

protected:
    std::string_view KindName() const override { return "DriveToNpcCityPointAndCompleteDeliveryObjective"; }

private:
    void HideHints();
    void OnPlayerEnterPoint(NpcCityPoint* point);
    void OnVanExit();
    // The van may hold several parcels, three in the play-through, so the argument is what tells
    // this customer's parcel from the others.
    void OnVanPackageRemoved(Package* package);
    void OnGivePackage();
    // A stage of its own because the money comes after the hand-over: the play-through waits 1.1
    // seconds before it collects.
    void OnGetMoney();
    Engine::Ref<Vehicle> van_;
    Engine::Ref<PackagesStorage> vanStorage_;
};

// Counts from the step's restored progress; completes at once when the warehouse cannot supply enough.
class PutInPackageIntoDeliveryCarStorageCount final : public CountedTutorialObjective {
public:
    // Without the check on the warehouse's stock, a step that wants 3 parcels with only 2 to be
    // had could not be finished, and the tutorial would stop there.
    void SetActive() override;
    void SetInactive() override;

protected:
    std::string_view KindName() const override { return "PutInPackageIntoDeliveryCarStorageCount"; }

private:
    void OnPackageAdded() { AddProgress(1.0f); }
};

}  // namespace Tollmere
