/*
 * Offers two ways to change a contract: the Buy functions check and charge first, while Unlock and
 * Upgrade apply the change directly. All are static and share static events, so neither needs an
 * instance.
 */
#pragma once

#include "game/world/contracts/DeliveryContract.h"
#include "game/world/contracts/UpgradeContract.h"
#include "platform/core/Event.h"
#include "studio/common/Singleton.h"

namespace Tollmere {

// Performs every purchase of a contract level and announces it (contract, price paid).
class ContractManager : public VorlGames::Common::Singleton<ContractManager> {
public:
    // The price is the one handed to Unlock or Upgrade, which may be 0.
    static inline Engine::Event<UpgradeContract*, float> OnUnlockedUpgradeContract;
    static inline Engine::Event<UpgradeContract*, float> OnUpgradeUpgradeContract;
    static inline Engine::Event<DeliveryContract*, float> OnUnlockedDeliveryContract;
    static inline Engine::Event<DeliveryContract*, float> OnUpgradeDeliveryContract;

    static bool BuyUnlock(UpgradeContract& contract, BUY_ERROR& buyError);
    static bool BuyUpgrade(UpgradeContract& contract, BUY_ERROR& buyError);
    static bool BuyUnlock(DeliveryContract& contract, BUY_ERROR& buyError);
    static bool BuyUpgrade(DeliveryContract& contract, BUY_ERROR& buyError);
    // These neither check the rules nor take currency; the caller answers for both.
    static bool Unlock(UpgradeContract& contract, float price);
    static bool Upgrade(UpgradeContract& contract, float price);
    static bool Unlock(DeliveryContract& contract, float price);
    static bool Upgrade(DeliveryContract& contract, float price);
};

}  // namespace Tollmere
