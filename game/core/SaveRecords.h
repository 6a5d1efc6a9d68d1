#pragma once

// The structured values of the save: each record class is held by reference in the save store, so a
// record returned by a getter is the stored one. Default-constructed records are what the store adds
// for a missing record.

#include "platform/core/Vector3.h"
#include "platform/runtime/DateTime.h"
#include "platform/storage/Record.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Tollmere {

using IdList = std::vector<std::string>;

struct PackageDatabox : Engine::Storage::Record {
    Engine::Vector3 WorldPosition;
    Engine::Vector3 WorldRotation;  // Euler angles in degrees
    std::string Letter;             // one character
    std::int32_t Number = 0;
    std::int32_t Size = 0;  // PackageSize
    std::int32_t Type = 0;  // DeliveryOrderType
    std::int32_t CityPointId = 0;
    float BaseReward = 0;
    float ExtraReward = 0;
    std::int32_t ExpireDay = 0;
    std::int32_t NpcId = 0;
    std::int32_t State = 0;  // DeliveryOrderState
    bool Scanned = false;
    std::string DeliveryContractId;

    PackageDatabox() = default;
    // The letter becomes its one-character text; size, type and state are the enumerations' values.
    PackageDatabox(Engine::Vector3 worldPosition, Engine::Vector3 worldRotation, char16_t letter, std::int32_t number,
                   std::int32_t type, std::int32_t size, std::int32_t cityPointId, float baseReward, float extraReward,
                   std::int32_t expireDay, std::int32_t npcId, std::int32_t state, bool scanned,
                   std::string deliveryContractId);
};

struct PackagesStackDatabox : Engine::Storage::Record {
    IdList PackagesInside;  // parcel ids, one per slot

    PackagesStackDatabox() = default;
    explicit PackagesStackDatabox(IdList packagesInside) : PackagesInside(std::move(packagesInside)) {}
};

struct RackDatabox : Engine::Storage::Record {
    std::shared_ptr<PackagesStackDatabox> PackagesStack = std::make_shared<PackagesStackDatabox>();

    RackDatabox() = default;
    explicit RackDatabox(IdList packagesIds)
        : PackagesStack(std::make_shared<PackagesStackDatabox>(std::move(packagesIds))) {}
};

struct ForkliftDatabox : Engine::Storage::Record {
    std::shared_ptr<PackagesStackDatabox> PackagesStack = std::make_shared<PackagesStackDatabox>();

    ForkliftDatabox() = default;
    // The ids on the forklift stack's slots, in slot order.
    explicit ForkliftDatabox(IdList idsOnSlots)
        : PackagesStack(std::make_shared<PackagesStackDatabox>(std::move(idsOnSlots))) {}
};

struct DeliveryCarDatabox : Engine::Storage::Record {
    IdList PackagesInside;
    float FuelTankAmount = 0;
    float Damage = 0;

    DeliveryCarDatabox() = default;
    explicit DeliveryCarDatabox(IdList packagesInside, float fuelTankAmount = 0, float damage = 0)
        : PackagesInside(std::move(packagesInside)), FuelTankAmount(fuelTankAmount), Damage(damage) {}
};

struct DeliveryTruckDatabox : Engine::Storage::Record {
    std::vector<std::shared_ptr<PackagesStackDatabox>> PackagesStacks;
    IdList PackagesInside;
    bool Shipped = false;
    bool ComeToday = false;
    bool Summoned = false;

    DeliveryTruckDatabox() = default;
    // One new stack record per stack (the ids on its slots), in list order.
    DeliveryTruckDatabox(const std::vector<IdList>& stacksIdsOnSlots, IdList packagesInside, bool shipped,
                         bool comeToday, bool summoned);
};

struct ContractDatabox : Engine::Storage::Record {
    std::string Id;
    std::int32_t Level = 0;

    ContractDatabox() = default;
    ContractDatabox(std::string id, std::int32_t level) : Id(std::move(id)), Level(level) {}
};

struct AchievementsDatabox : Engine::Storage::Record {
    IdList CompletedAchievements;
};

struct AdsLimitsDatabox : Engine::Storage::Record {
    std::string LastRefreshDateUTC;  // "yyyy-MM-dd HH:mm:ss", UTC
    std::int32_t TodaysFuelDiscounts = 0;
    std::int32_t TodaysShipmentRewardDoublers = 0;
};

struct RateUsDatabox : Engine::Storage::Record {
    bool WasRated = false;
    bool WasFeedbackSent = false;
    std::string LastTimeAppearance;  // local "yyyy-MM-dd HH:mm:ss"; empty: never shown
    std::int32_t ShownPopupCounter = 0;
    std::int32_t LastAppearanceDeliveriesCount = 0;
};

// Reserved in the player entry; nothing reads or writes it.
struct SaveInfoDatabox : Engine::Storage::Record {
    Engine::DateTime SaveTime = Engine::DateTime::MinValue();
    std::string UserId;
};

// Registers the record classes with the save store; safe to call any number of times.
void RegisterSaveRecords();

}  // namespace Tollmere
