/*
 * Keeps one owned currency for each registered type asset and passes operations on to it. The
 * lookup by asset pointer in GetCurrency is the shared first step: a type that isn't found turns
 * into null there, and the callers turn that null into 0, false or no action. Subscriptions go the
 * same way, with one pair of helpers serving the three events of a currency through a pointer to
 * member.
 */
#include "game/core/GameCurrencyManager.h"

#include "game/core/GameCurrency.h"
#include "game/core/GameCurrencyType.h"
#include "platform/core/Debug.h"
#include "platform/runtime/Format.h"

namespace VorlGames::VorlGameResources {

// Defined outside the GameCurrency template, so the header that declares it needs no logging or
// formatting includes.
void ReportRefusedAmount(const char* operation, double value) {
    Engine::Debug::LogError(
        Engine::Format("GameCurrency: {0}({1}) refused: an amount must be a finite number and leave the "
                       "currency finite; nothing changed",
                       operation, value));
}

void GameCurrencyManager::RegisterCurrency(std::unique_ptr<ICurrency> currency) {
    if (!currency) return;
    // The key is a bare pointer; it stays valid because GameCurrency holds a shared pointer to the
    // asset for as long as it sits in the map.
    const GameCurrencyType* type = &currency->Type();
    currencies.emplace(type, std::move(currency));  // keeps an earlier one of the same type
}

// The pointer is borrowed from the map. A null type is simply not found, since the keys come from
// references.
ICurrency* GameCurrencyManager::GetCurrency(const GameCurrencyType* type) const {
    auto found = currencies.find(type);
    return found == currencies.end() ? nullptr : found->second.get();
}

bool GameCurrencyManager::TrySpend(const GameCurrencyType* type, double amount, bool silent) {
    ICurrency* currency = GetCurrency(type);
    return currency != nullptr && currency->TrySpend(amount, silent);
}

void GameCurrencyManager::Add(const GameCurrencyType* type, double amount, bool silent) {
    if (ICurrency* currency = GetCurrency(type)) currency->Add(amount, silent);
}

void GameCurrencyManager::Set(const GameCurrencyType* type, double value, bool silent) {
    if (ICurrency* currency = GetCurrency(type)) currency->Set(value, silent);
}

double GameCurrencyManager::GetAmount(const GameCurrencyType* type) const {
    ICurrency* currency = GetCurrency(type);
    return currency ? currency->GetAmount() : 0.0;
}

bool GameCurrencyManager::HasEnough(const GameCurrencyType* type, double value) const {
    ICurrency* currency = GetCurrency(type);
    return currency != nullptr && currency->HasEnough(value);
}

// The pointer to member picks which of the currency's events the callback joins. For an
// unregistered type `token` is left as it was, so look at the result before using it.
bool GameCurrencyManager::Subscribe(ICurrency* currency, Engine::Event<double> ICurrency::*event, Callback callback,
                                    Engine::EventToken* token) {
    if (!currency) return false;
    const Engine::EventToken added = (currency->*event).Add(std::move(callback));
    if (token) *token = added;
    return true;
}

bool GameCurrencyManager::Unsubscribe(ICurrency* currency, Engine::Event<double> ICurrency::*event,
                                      Engine::EventToken token) {
    if (!currency) return false;
    (currency->*event).Remove(token);
    // Says that the type is registered, not that the token matched a callback.
    return true;
}

bool GameCurrencyManager::SubscribeOnValueChanged(const GameCurrencyType* type, Callback callback,
                                                  Engine::EventToken* token) {
    return Subscribe(GetCurrency(type), &ICurrency::OnValueChanged, std::move(callback), token);
}
bool GameCurrencyManager::SubscribeOnValueIncreased(const GameCurrencyType* type, Callback callback,
                                                    Engine::EventToken* token) {
    return Subscribe(GetCurrency(type), &ICurrency::OnValueIncreased, std::move(callback), token);
}
bool GameCurrencyManager::SubscribeOnValueDecreased(const GameCurrencyType* type, Callback callback,
                                                    Engine::EventToken* token) {
    return Subscribe(GetCurrency(type), &ICurrency::OnValueDecreased, std::move(callback), token);
}
bool GameCurrencyManager::UnsubscribeOnValueChanged(const GameCurrencyType* type, Engine::EventToken token) {
    return Unsubscribe(GetCurrency(type), &ICurrency::OnValueChanged, token);
}
bool GameCurrencyManager::UnsubscribeOnValueIncreased(const GameCurrencyType* type, Engine::EventToken token) {
    return Unsubscribe(GetCurrency(type), &ICurrency::OnValueIncreased, token);
}
bool GameCurrencyManager::UnsubscribeOnValueDecreased(const GameCurrencyType* type, Engine::EventToken token) {
    return Unsubscribe(GetCurrency(type), &ICurrency::OnValueDecreased, token);
}

}  // namespace VorlGames::VorlGameResources
