#pragma once

#include "game/core/DayEndTrucks.h"
#include "game/core/GameInitializables.h"
#include "game/world/trucks/DeliveryTruck.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"
#include "platform/core/SceneBehaviour.h"
#include "platform/core/Vector3.h"
#include "platform/tween/Ease.h"
#include "studio/common/Asset.h"
#include "studio/common/IInitializable.h"
#include "studio/common/Singleton.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Tollmere {

// How often a day's shipment rewards may be doubled through a rewarded ad.
class ShipmentSettings : public VorlGames::Common::Asset {
public:
    std::int32_t MaxDailyAdDoubleRewards = 3;
};

// A cinematic of the base: a camera and a row of model trucks that drive in or out.
class PlayerBaseTrucksMoveSequence : public Engine::SceneBehaviour, public ITrucksMoveSequence {
public:
    // Scene settings.
    Engine::Ref<Engine::SceneObject> camera;
    Engine::Ref<Engine::SceneObject> realTrucksContainer;
    Engine::Ref<Engine::Transform> trucksContainer;
    std::vector<Engine::Vector3> trucksStartPosition;
    std::vector<Engine::Vector3> trucksEndPosition;
    std::vector<float> trucksMoveDuration;
    Engine::Tweening::Ease moveTrucksEase = Engine::Tweening::Ease::InOutSine;
    std::vector<Engine::Ref<Engine::SceneObject>> trucks;

    Engine::Vector3 startPosition;
    Engine::Vector3 endPosition;
    float duration = 0;

    void SetEnableSequence(bool value) override;
    // n is clamped into the tables with a warning; the tables' lengths are checked at load.
    void PrepareTrucks(int count) override;
    Engine::Task<> Play() override;
    // The shortest of the three tables and the model trucks: how many trucks can take part.
    int Capacity() const;
    // Content errors (table lengths against the number of trucks), one line each.
    std::vector<std::string> Validate(int truckCount) const;
};

// Every contract's truck and its day: start-up, day change, summon, shipment and the day-end questions.
class DeliveryTrucksManager : public VorlGames::Common::Singleton<DeliveryTrucksManager>,
                              public VorlGames::VorlMisc::Initialization::IInitializable,
                              public IDayEndTrucks {
public:
    DeliveryTrucksManager();
    // Scene settings.
    std::vector<Engine::Ref<DeliveryTruck>> deliveryTrucks;
    std::shared_ptr<Tollmere::ShipmentSettings> shipmentSettings;

    int InitializeOrder() const override { return GameInitializables::DELIVERY_TRUCKS_MANAGER; }
    void Initialize() override;

    std::vector<DeliveryTruck*> Trucks() const;
    void FixTrucks();
    void AddStartGameDeliveryPackagesOnFirstTruck();
    void AddStartGamePickupPackagesInCity();
    void OnDayChange() override;
    void AddNewDeliveryTruckPackages();
    bool CanBeSummon(const DeliveryTruck& truck) const;
    void StartSummonDeliveryTruckSequence(DeliveryTruck& truck);
    bool SummonDeliveryTruck(DeliveryTruck& truck);
    void AcceptDeliveryTruckShipment(DeliveryTruck& truck, float rewardValue, int packagesCount);
    void RegisterDeliveryContractUnlock(const DeliveryContract& contract);
    int TruckLeaveTodayCount() const;
    int TruckEnterNextDayCount() const;
    // What the end of the day asks of the trucks.
    int TruckLeaveTodayCount() override { return std::as_const(*this).TruckLeaveTodayCount(); }
    int TruckEnterNextDayCount() override { return std::as_const(*this).TruckEnterNextDayCount(); }
    ITrucksMoveSequence* PlayerBaseLeaveTruckSequence() override;
    ITrucksMoveSequence* PlayerBaseEnterTruckSequence() override;
    bool AnyDeliveryPackageOnAnyDeliveryTruck() const;
    bool AnyActiveAndNotShippedTruck() const;
    int GetDailyDoubleRewards() const;
    int GetDoubleRewardsLeft() const;
    bool IsSummonSequenceRunning() const { return summonRunning_; }

    Engine::Routine SummonDeliveryTruckSequence(Engine::Ref<DeliveryTruck> truck);
    Engine::Routine EnterTruckRoutine();

    // Content errors of the list (one truck per contract, in contract order, truck 0 on the first).
    std::vector<std::string> Validate() const;

private:
    static void ShowUnlockedTruck(DeliveryTruck& truck, bool real);
    static void ShowLockedTruck(DeliveryTruck& truck);
    bool summonRunning_ = false;
};

}  // namespace Tollmere
