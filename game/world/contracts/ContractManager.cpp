/*
 * Carries out contract purchases for both contract kinds through shared templates. Buy checks the
 * rules, charges the price and passes on to Unlock or Upgrade, which change the contract, raise
 * the matching event and save. A refusal at either check leaves the contract unchanged.
 */
#include "game/world/contracts/ContractManager.h"

#include "game/core/GameCurrencies.h"

namespace Tollmere {

namespace {

// Without a GameCurrencies instance this fails, and Buy reports it as too little currency.
bool Spend(const MyGameCurrencyType* currency, float price) {
    auto* currencies = GameCurrencies::Instance();
    return currencies && currencies->TrySpend(currency, price);
}

template <class C>
bool Buy(C& contract, BUY_ERROR& buyError, bool upgrade) {
    buyError = BUY_ERROR::NONE;
    // Every refusal here gets the same error, including an unlock of an already unlocked contract
    // or an upgrade at the top level.
    if (!(upgrade ? contract.PlayerCanUpgrade() : contract.PlayerCanUnlock())) {
        buyError = BUY_ERROR::NOT_ENOUGH_PLAYER_LEVEL;
        return false;
    }
    const float price = upgrade ? contract.GetUpgradePrice() : contract.GetUnlockPrice();
    if (!Spend(contract.GetUpgradeCurrency(), price)) {
        buyError = BUY_ERROR::NOT_ENOUGH_CURRENCY;
        return false;
    }
    return upgrade ? ContractManager::Upgrade(contract, price) : ContractManager::Unlock(contract, price);
}

// The change comes before the event, so listeners already see the new level or lock state, and the
// save comes after they have run.
template <class C, class E>
bool Apply(C& contract, float price, E& event, bool upgrade) {
    if (upgrade)
        contract.Upgrade();
    else
        contract.Unlock();
    event.Raise(&contract, price);
    contract.SaveData(true);
    return true;
}

}  // namespace

bool ContractManager::BuyUnlock(UpgradeContract& contract, BUY_ERROR& buyError) {
    return Buy(contract, buyError, false);
}
bool ContractManager::BuyUpgrade(UpgradeContract& contract, BUY_ERROR& buyError) {
    return Buy(contract, buyError, true);
}
bool ContractManager::BuyUnlock(DeliveryContract& contract, BUY_ERROR& buyError) {
    return Buy(contract, buyError, false);
}
bool ContractManager::BuyUpgrade(DeliveryContract& contract, BUY_ERROR& buyError) {
    return Buy(contract, buyError, true);
}

bool ContractManager::Unlock(UpgradeContract& contract, float price) {
    return Apply(contract, price, OnUnlockedUpgradeContract, false);
}
bool ContractManager::Upgrade(UpgradeContract& contract, float price) {
    return Apply(contract, price, OnUpgradeUpgradeContract, true);
}
bool ContractManager::Unlock(DeliveryContract& contract, float price) {
    return Apply(contract, price, OnUnlockedDeliveryContract, false);
}
bool ContractManager::Upgrade(DeliveryContract& contract, float price) {
    return Apply(contract, price, OnUpgradeDeliveryContract, true);
}

}  // namespace Tollmere
