/*
 * Carries gameplay's currency changes to two places: the live amounts in GameCurrencyManager and
 * the save fields in GameDataSaver. Initialize reads the saved amounts into the registry, so the
 * save must be loaded before it runs; after that a change is applied by the registry first, and
 * the resulting amount is read back and saved. Without a registry, changes do nothing and
 * questions answer 0 or false, after an error line.
 */
#include "game/core/GameCurrencies.h"

#include "game/core/GameCurrency.h"
#include "game/core/GameCurrencyManager.h"
#include "game/core/GameDataSaver.h"
#include "platform/runtime/Format.h"
#include "studio/common/Logger.h"

#include <cmath>

namespace Tollmere {

using VorlGames::VorlGameResources::GameCurrency;
using VorlGames::VorlGameResources::GameCurrencyManager;

namespace {
GameCurrencyManager* Registry() {
    GameCurrencyManager* manager = GameCurrencyManager::Instance();
    if (!manager) VorlGames::Common::Logger::LogError("GameCurrencies: no GameCurrencyManager in the scene");
    return manager;
}
}  // namespace

void GameCurrencies::Initialize() {
    // Published before the early return below, because SaveCurrency picks the save field by
    // comparing against these two.
    MoneyCurrency = moneyCurrency;
    PremiumCurrency = premiumCurrency;
    GameCurrencyManager* manager = Registry();
    GameDataSaver* saver = GameDataSaver::Instance();
    if (!manager || !saver) return;
    if (moneyCurrency) {
        float money = saver->GetMoneyCurrency();
        // Only a damaged save holds one; kept, it would never compare as enough again.
        if (!std::isfinite(money)) {
            VorlGames::Common::Logger::LogError(
                Engine::Format("GameCurrencies: the saved money {0} is not a finite number; it starts from 0", money));
            money = 0;
            saver->SetMoneyCurrency(money);
        }
        manager->RegisterCurrency(std::make_unique<GameCurrency<float>>(moneyCurrency, money));
    }
    if (premiumCurrency)
        manager->RegisterCurrency(std::make_unique<GameCurrency<int>>(premiumCurrency, saver->GetPremiumCurrency()));
}

void GameCurrencies::Add(const MyGameCurrencyType* currencyType, double value) {
    GameCurrencyManager* manager = Registry();
    if (!manager) return;
    manager->Add(currencyType, value, false);
    // Saves what the registry now holds, not old plus value: premium 5 plus 2.7 is held, and
    // saved, as 7, and a refused amount saves the unchanged one.
    SaveCurrency(currencyType, manager->GetAmount(currencyType));
}

bool GameCurrencies::TrySpend(const MyGameCurrencyType* currencyType, double value) {
    GameCurrencyManager* manager = Registry();
    // A refused or unaffordable spend leaves the save untouched, as does an unregistered type.
    if (!manager || !manager->TrySpend(currencyType, value, false)) return false;
    SaveCurrency(currencyType, manager->GetAmount(currencyType));
    return true;
}

void GameCurrencies::Set(const MyGameCurrencyType* currencyType, double value) {
    GameCurrencyManager* manager = Registry();
    if (!manager) return;
    manager->Set(currencyType, value, false);
    SaveCurrency(currencyType, manager->GetAmount(currencyType));
}

bool GameCurrencies::HasEnough(const MyGameCurrencyType* currencyType, double value) const {
    GameCurrencyManager* manager = Registry();
    return manager != nullptr && manager->HasEnough(currencyType, value);
}

double GameCurrencies::GetAmount(const VorlGames::VorlGameResources::GameCurrencyType* currencyType) const {
    GameCurrencyManager* manager = Registry();
    return manager ? manager->GetAmount(currencyType) : 0.0;
}

void GameCurrencies::SaveCurrency(const MyGameCurrencyType* currencyType, double value) {
    GameDataSaver* saver = GameDataSaver::Instance();
    if (!saver || !currencyType) return;
    // The match is by asset identity, so another asset with equal contents saves nothing.
    if (currencyType == MoneyCurrency.get())
        saver->SetMoneyCurrency(value);
    else if (currencyType == PremiumCurrency.get())
        saver->SetPremiumCurrency(value);
}

}  // namespace Tollmere
