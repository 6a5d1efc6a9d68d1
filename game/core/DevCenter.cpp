/*
 * Forwards developer changes of money, premium, level and experience to the managers that own
 * them. Each call looks its manager up afresh and keeps no state. Without a manager a change is
 * dropped, and the two TrySpend calls answer false.
 */
#include "game/core/DevCenter.h"

#include "game/core/GameCurrencies.h"
#include "game/core/LevelManager.h"

namespace Tollmere {

// The currency type is a key that GameCurrencies publishes when it initialises, so controls should
// be used only after start-up.
void DevCenter::AddMoney(float value) {
    if (GameCurrencies* c = GameCurrencies::Instance()) c->Add(GameCurrencies::MoneyCurrency.get(), value);
}
// False covers a missing manager as well as a refused spend, for example 25 asked of 20.
bool DevCenter::TrySpendMoney(float value) {
    GameCurrencies* c = GameCurrencies::Instance();
    return c && c->TrySpend(GameCurrencies::MoneyCurrency.get(), value);
}
void DevCenter::SetMoney(float value) {
    if (GameCurrencies* c = GameCurrencies::Instance()) c->Set(GameCurrencies::MoneyCurrency.get(), value);
}
void DevCenter::AddPremium(int value) {
    if (GameCurrencies* c = GameCurrencies::Instance()) c->Add(GameCurrencies::PremiumCurrency.get(), value);
}
bool DevCenter::TrySpendPremium(int value) {
    GameCurrencies* c = GameCurrencies::Instance();
    return c && c->TrySpend(GameCurrencies::PremiumCurrency.get(), value);
}
void DevCenter::SetPremium(int value) {
    if (GameCurrencies* c = GameCurrencies::Instance()) c->Set(GameCurrencies::PremiumCurrency.get(), value);
}

void DevCenter::AddLevel(int value) {
    if (LevelManager* l = LevelManager::Instance()) l->AddLevel(value);
}
void DevCenter::SetLevel(int value) {
    if (LevelManager* l = LevelManager::Instance()) l->SetLevel(value);
}
void DevCenter::AddExp(int value) {
    if (LevelManager* l = LevelManager::Instance()) l->AddExp(value);
}
void DevCenter::SetExp(int value) {
    if (LevelManager* l = LevelManager::Instance()) l->SetExp(value);
}

}  // namespace Tollmere
