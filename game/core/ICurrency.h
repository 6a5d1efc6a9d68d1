#pragma once

#include "platform/core/Event.h"

namespace VorlGames::VorlGameResources {

class GameCurrencyType;

// One registered currency. The events carry the new value before it is converted to the held type.
class ICurrency {
public:
    virtual ~ICurrency() = default;

    virtual const GameCurrencyType& Type() const = 0;
    virtual void Add(double amount, bool silent) = 0;
    virtual bool TrySpend(double amount, bool silent) = 0;
    virtual double GetAmount() const = 0;
    virtual void Set(double value, bool silent) = 0;
    virtual bool HasEnough(double value) const = 0;

    Engine::Event<double> OnValueChanged;
    Engine::Event<double> OnValueIncreased;
    Engine::Event<double> OnValueDecreased;
};

}  // namespace VorlGames::VorlGameResources
