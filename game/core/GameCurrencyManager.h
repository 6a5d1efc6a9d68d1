#pragma once

#include "game/core/ICurrency.h"
#include "studio/common/Singleton.h"

#include <functional>
#include <memory>
#include <unordered_map>

namespace VorlGames::VorlGameResources {

class GameCurrencyType;

// Registry of the app's currencies by type asset. Lives for the whole run; the first registration of
// a type stays. Operations on an unregistered type do nothing and answer 0 or false.
class GameCurrencyManager final : public Common::PersistentSingleton<GameCurrencyManager> {
public:
    using Callback = std::function<void(double)>;

    void RegisterCurrency(std::unique_ptr<ICurrency> currency);
    ICurrency* GetCurrency(const GameCurrencyType* type) const;

    bool TrySpend(const GameCurrencyType* type, double amount, bool silent);
    void Add(const GameCurrencyType* type, double amount, bool silent);
    void Set(const GameCurrencyType* type, double value, bool silent);
    double GetAmount(const GameCurrencyType* type) const;
    bool HasEnough(const GameCurrencyType* type, double value) const;

    // Each answers whether the type is registered; `token` (when given) receives what removes the
    // callback again.
    bool SubscribeOnValueChanged(const GameCurrencyType* type, Callback callback, Engine::EventToken* token = nullptr);
    bool SubscribeOnValueIncreased(const GameCurrencyType* type, Callback callback,
                                   Engine::EventToken* token = nullptr);
    bool SubscribeOnValueDecreased(const GameCurrencyType* type, Callback callback,
                                   Engine::EventToken* token = nullptr);
    bool UnsubscribeOnValueChanged(const GameCurrencyType* type, Engine::EventToken token);
    bool UnsubscribeOnValueIncreased(const GameCurrencyType* type, Engine::EventToken token);
    bool UnsubscribeOnValueDecreased(const GameCurrencyType* type, Engine::EventToken token);

    // Object and member function forms, removable with the same pair.
    template <class Obj, class Method>
    bool SubscribeOnValueChanged(const GameCurrencyType* type, Obj* object, Method method) {
        ICurrency* currency = GetCurrency(type);
        if (currency) currency->OnValueChanged.Add(object, method);
        return currency != nullptr;
    }
    template <class Obj, class Method>
    bool UnsubscribeOnValueChanged(const GameCurrencyType* type, Obj* object, Method method) {
        ICurrency* currency = GetCurrency(type);
        if (currency) currency->OnValueChanged.Remove(object, method);
        return currency != nullptr;
    }

private:
    static bool Subscribe(ICurrency* currency, Engine::Event<double> ICurrency::*event, Callback callback,
                          Engine::EventToken* token);
    static bool Unsubscribe(ICurrency* currency, Engine::Event<double> ICurrency::*event, Engine::EventToken token);

    std::unordered_map<const GameCurrencyType*, std::unique_ptr<ICurrency>> currencies;
};

}  // namespace VorlGames::VorlGameResources
