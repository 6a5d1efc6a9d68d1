/*
 * Restores the upgrades from the save, links them to their minimap markers and turns an upgrade
 * level into the value it gives in the game. Each upgrade is held twice: in a named field, which
 * gives it its meaning, and in the contracts list, which loading, lookup and saving walk through.
 * Both must hold the same object. The values themselves live in tables owned by other systems, so
 * a table that is not available yields 0.
 */
#include "game/world/contracts/UpgradesContractsManager.h"

#include "game/core/GameDataSaver.h"
#include "game/core/MyExtensions.h"
#include "game/world/minimap/GameMinimapItem.h"
#include "game/world/minimap/MinimapManager.h"
#include "game/world/parcels/PackagesStorage.h"
#include "game/world/player/PlayerBase.h"
#include "game/world/player/PlayerController.h"
#include "game/world/player/PlayerManager.h"
#include "game/world/player/PlayerMovementController.h"
#include "game/world/player/PlayerMovementSpeedLevels.h"
#include "game/world/vehicles/VehiclesManager.h"
#include "platform/core/Debug.h"
#include "platform/runtime/Format.h"

#include <stdexcept>

namespace Tollmere {

namespace {
// Each link in the chain may be absent, the manager or its table, and either case gives 0.
// WarehouseRacksPlacesNumber works the same way.
float FuelTankCapacity(int level) {
    const VehiclesManager* vehicles = VehiclesManager::Instance();
    const FuelLevels* levels = vehicles ? vehicles->FuelTankLevels() : nullptr;
    return levels ? levels->GetCapacity(level) : 0.0f;
}
float WarehouseRacksPlacesNumber(int level) {
    const PlayerBase* base = PlayerBase::Instance();
    const PlayerBaseWarehouseLevels* levels = base ? base->WarehouseLevels() : nullptr;
    return levels ? static_cast<float>(levels->GetLevelRacksPlacesNumber(level)) : 0.0f;
}
}  // namespace

// The static getters return a borrowed pointer, or null when there is no manager or the field is
// not set, so callers must check it.
UpgradeContract* UpgradesContractsManager::MoveSpeedContract() {
    auto* self = Instance();
    return self ? self->moveSpeedContract.get() : nullptr;
}
UpgradeContract* UpgradesContractsManager::DeliveryCarFuelTankContract() {
    auto* self = Instance();
    return self ? self->deliveryCarFuelTankContract.get() : nullptr;
}
UpgradeContract* UpgradesContractsManager::DeliveryCarPackagesStorageCapacityContract() {
    auto* self = Instance();
    return self ? self->deliveryCarPackagesStorageCapacityContract.get() : nullptr;
}
UpgradeContract* UpgradesContractsManager::PlayerBaseWarehouseContract() {
    auto* self = Instance();
    return self ? self->playerBaseWarehouseContract.get() : nullptr;
}

void UpgradesContractsManager::Initialize() {
    for (const std::string& error : Validate()) Engine::Debug::LogError(error);
    auto* saver = GameDataSaver::Instance();
    // Levels are restored before the markers are linked and before the speed source is installed,
    // so both start from the saved state.
    LoadContractsFromRecords(contracts, saver ? saver->GetUpgradeContractsData() : GameDataSaver::ContractList{});
    // The pairs hold addresses of the fields, so no ownership is copied. A new upgrade needs an
    // entry here as well as in Validate, the marker loop and GetUpgradeContractLevelValue.
    const std::pair<ContractPtr*, Engine::Ref<GameMinimapItem>*> links[] = {
        {&moveSpeedContract, &moveSpeedContractGameMinimapItem},
        {&deliveryCarFuelTankContract, &deliveryCarFuelTankContractGameMinimapItem},
        {&deliveryCarPackagesStorageCapacityContract, &deliveryCarPackagesStorageCapacityContractGameMinimapItem},
        {&playerBaseWarehouseContract, &playerBaseWarehouseContractMinimapItem}};
    for (const auto& [contract, item] : links)
        if (*contract) (*contract)->SetGameMinimapItem(item->get());
    UpdateUpgradesMinimapPointsActive();
    // The flag keeps a repeated Initialize from adding the handler twice, and tells OnDestroy
    // whether there is one to remove.
    if (!subscribed_) {
        PlayerManager::PlayerSpawned.Add(this, &UpgradesContractsManager::CheckPlayerSpeedTable);
        subscribed_ = true;
    }
    // The walking speed follows the move-speed upgrade's level.
    PlayerMovementController::moveSpeedLevelSource = [] {
        // The lambda captures nothing and looks the upgrade up on each call, so it holds no
        // pointer to this manager. Without an upgrade it reports level 0.
        const UpgradeContract* speed = MoveSpeedContract();
        return speed ? speed->Level() : 0;
    };
}

std::vector<std::string> UpgradesContractsManager::Validate() const {
    std::vector<std::string> errors;
    const std::pair<const ContractPtr*, const char*> named[] = {
        {&moveSpeedContract, "moving_speed"},
        {&deliveryCarFuelTankContract, "delivery_car_fuel"},
        {&deliveryCarPackagesStorageCapacityContract, "delivery_car_package_storage"},
        {&playerBaseWarehouseContract, "base_warehouse"}};
    for (const auto& [contract, name] : named) {
        if (!*contract) {
            errors.push_back(std::string("UpgradesContractsManager: the upgrade ") + name + " is not set");
            // The remaining checks read through the pointer, so an unset upgrade has to be skipped
            // here.
            continue;
        }
        if ((*contract)->levels.empty())
            errors.push_back("UpgradeContract '" + (*contract)->id + "': its level table is empty");
        // The comparison is by pointer, so another object with the same id does not count. An
        // upgrade outside the list would be neither restored nor saved.
        if (std::find(contracts.begin(), contracts.end(), *contract) == contracts.end())
            errors.push_back("UpgradesContractsManager: the upgrade '" + (*contract)->id +
                             "' is missing from the list");
    }
    const auto* cargo = deliveryCarPackagesStorageCapacityLevels.get();
    // Only a table that is too short is an error: 4 entries for 5 levels is reported, 6 for 5 is
    // not. The check is skipped when the contract or the table is not set.
    if (deliveryCarPackagesStorageCapacityContract && cargo &&
        cargo->LevelCount() < static_cast<int>(deliveryCarPackagesStorageCapacityContract->levels.size()))
        errors.push_back(
            Engine::Format("UpgradesContractsManager: the van's cargo table has {0} entries for {1} levels",
                           cargo->LevelCount(), deliveryCarPackagesStorageCapacityContract->levels.size()));
    return errors;
}

void UpgradesContractsManager::OnDestroy() {
    // The event outlives this object, so the handler must be removed before it would be called on
    // a destroyed manager.
    if (subscribed_) PlayerManager::PlayerSpawned.Remove(this, &UpgradesContractsManager::CheckPlayerSpeedTable);
}

void UpgradesContractsManager::CheckPlayerSpeedTable() {
    const PlayerMovementSpeedLevels* speeds = PlayerSpeedTable();
    // With no player, table or upgrade there is nothing to compare, so this returns without
    // logging.
    if (!speeds || !moveSpeedContract) return;
    if (speeds->LevelCount() < static_cast<int>(moveSpeedContract->levels.size()))
        Engine::Debug::LogError(
            Engine::Format("UpgradesContractsManager: the player's speed table has {0} entries for {1} levels",
                           speeds->LevelCount(), moveSpeedContract->levels.size()));
}

void UpgradesContractsManager::UpdateUpgradesMinimapPointsActive() {
    // The state is read once and applied to all four markers, so they are shown or hidden
    // together; unset markers are skipped.
    const bool show = MinimapManager::UpgradesPointsRevealed();
    for (const auto* item :
         {&moveSpeedContractGameMinimapItem, &deliveryCarFuelTankContractGameMinimapItem,
          &deliveryCarPackagesStorageCapacityContractGameMinimapItem, &playerBaseWarehouseContractMinimapItem})
        if (GameMinimapItem* marker = item->get()) marker->SetEnabled(show);
}

PlayerMovementSpeedLevels* UpgradesContractsManager::PlayerSpeedTable() const {
    auto* manager = PlayerManager::Instance();
    PlayerController* player = manager ? manager->Player() : nullptr;
    return player ? player->SpeedLevels() : nullptr;
}

float UpgradesContractsManager::GetUpgradeContractLevelValue(const UpgradeContract& contract, int level) const {
    // Upgrades are recognised by address, not by id, so the caller must pass the very object this
    // manager holds, not a copy. The level is a separate argument, so a value can be asked for
    // without changing the upgrade's own level.
    if (&contract == moveSpeedContract.get()) {
        const PlayerMovementSpeedLevels* speeds = PlayerSpeedTable();
        return speeds ? speeds->GetSpeed(level) : 0.0f;
    }
    if (&contract == deliveryCarFuelTankContract.get()) return FuelTankCapacity(level);
    if (&contract == deliveryCarPackagesStorageCapacityContract.get()) {
        const auto* cargo = deliveryCarPackagesStorageCapacityLevels.get();
        return cargo ? static_cast<float>(cargo->GetCapacity(level)) : 0.0f;
    }
    if (&contract == playerBaseWarehouseContract.get()) return WarehouseRacksPlacesNumber(level);
    // Reaching this line means the upgrade has no value source here. It throws instead of
    // returning 0, which already stands for a table that is not available.
    throw std::logic_error("GetUpgradeContractLevelValue: not implemented for the upgrade '" + contract.id + "'");
}

UpgradesContractsManager::ContractPtr UpgradesContractsManager::GetContract(std::string_view upgradeId) const {
    // Searches the list, not the named fields, and returns null when no id matches.
    for (const auto& contract : contracts)
        if (contract && contract->id == upgradeId) return contract;
    return nullptr;
}

std::vector<UpgradesContractsManager::ContractPtr> UpgradesContractsManager::GetUnlockedContracts() const {
    std::vector<ContractPtr> unlocked;
    for (const auto& contract : contracts)
        if (contract && contract->IsUnlocked()) unlocked.push_back(contract);
    return unlocked;
}

UpgradesContractsManager::ContractPtr UpgradesContractsManager::GetRandomUnlockedContracts() const {
    return MyExtensions::PickUpRandom(GetUnlockedContracts());
}

void UpgradesContractsManager::SaveData(bool force) {
    auto* saver = GameDataSaver::Instance();
    if (!saver) return;
    GameDataSaver::ContractList records;
    // Locked upgrades are left out, so the save holds no record for them. The force flag is handed
    // on to the saver unchanged.
    for (const auto& contract : GetUnlockedContracts()) records.push_back(contract->ToDatabox());
    saver->SetUpgradeContractsData(records, force);
}

}  // namespace Tollmere
