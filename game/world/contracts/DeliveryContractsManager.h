#pragma once

#include "game/core/GameInitializables.h"
#include "game/world/contracts/DeliveryContract.h"
#include "studio/common/IInitializable.h"
#include "studio/common/Singleton.h"

#include <memory>
#include <string_view>
#include <vector>

namespace Tollmere {

// Every delivery contract in display order, restored from the save at start and saved after purchases.
class DeliveryContractsManager : public VorlGames::Common::Singleton<DeliveryContractsManager>,
                                 public VorlGames::VorlMisc::Initialization::IInitializable {
public:
    using ContractPtr = std::shared_ptr<DeliveryContract>;

    // Scene settings: the contract assets by resource name.
    std::vector<ContractPtr> contracts;

    int InitializeOrder() const override { return GameInitializables::DELIVERY_CONTRACTS_MANAGER; }
    void Initialize() override;

    std::vector<ContractPtr> GetUnlockedContracts() const;
    // None when no contract is unlocked.
    ContractPtr GetRandomUnlockedContracts() const;
    const std::vector<ContractPtr>& GetAllContracts() const { return contracts; }
    ContractPtr Find(std::string_view id) const;
    void SaveData(bool force);

    // Content errors of the configured list (tables, sizes, repeated ids or letters), one line each.
    std::vector<std::string> Validate() const;
};

}  // namespace Tollmere
