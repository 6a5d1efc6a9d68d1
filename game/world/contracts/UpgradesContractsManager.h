#pragma once

#include "game/core/GameInitializables.h"
#include "game/world/contracts/UpgradeContract.h"
#include "platform/core/Ref.h"
#include "studio/common/IInitializable.h"
#include "studio/common/Singleton.h"

#include <memory>
#include <string_view>
#include <vector>

namespace Tollmere {

class GameMinimapItem;
class PackagesStorageCapacityLevels;
class PlayerMovementSpeedLevels;

// The four upgrades, restored from the save at start and saved after purchases.
class UpgradesContractsManager : public VorlGames::Common::Singleton<UpgradesContractsManager>,
                                 public VorlGames::VorlMisc::Initialization::IInitializable {
public:
    using ContractPtr = std::shared_ptr<UpgradeContract>;

    // Scene settings.
    ContractPtr moveSpeedContract;
    ContractPtr deliveryCarFuelTankContract;
    ContractPtr deliveryCarPackagesStorageCapacityContract;
    ContractPtr playerBaseWarehouseContract;
    std::vector<ContractPtr> contracts;
    Engine::Ref<GameMinimapItem> moveSpeedContractGameMinimapItem;
    Engine::Ref<GameMinimapItem> deliveryCarFuelTankContractGameMinimapItem;
    Engine::Ref<GameMinimapItem> deliveryCarPackagesStorageCapacityContractGameMinimapItem;
    Engine::Ref<GameMinimapItem> playerBaseWarehouseContractMinimapItem;
    // The van's cargo table, until the van carries its own.
    Engine::Ref<PackagesStorageCapacityLevels> deliveryCarPackagesStorageCapacityLevels;

    static UpgradeContract* MoveSpeedContract();
    static UpgradeContract* DeliveryCarFuelTankContract();
    static UpgradeContract* DeliveryCarPackagesStorageCapacityContract();
    static UpgradeContract* PlayerBaseWarehouseContract();

    int InitializeOrder() const override { return GameInitializables::UPGRADES_CONTRACTS_MANAGER; }
    void Initialize() override;
    void UpdateUpgradesMinimapPointsActive();
    // Throws std::logic_error ("not implemented") for a contract that is none of the four.
    float GetUpgradeContractLevelValue(const UpgradeContract& contract, int level) const;
    ContractPtr GetContract(std::string_view upgradeId) const;
    std::vector<ContractPtr> GetUnlockedContracts() const;
    ContractPtr GetRandomUnlockedContracts() const;
    const std::vector<ContractPtr>& GetAllContracts() const { return contracts; }
    void SaveData(bool force);

    std::vector<std::string> Validate() const;

protected:
    void OnDestroy() override;

private:
    PlayerMovementSpeedLevels* PlayerSpeedTable() const;
    // The player's speed table is checked against the move-speed levels once the player exists.
    void CheckPlayerSpeedTable();
    bool subscribed_ = false;
};

}  // namespace Tollmere
