#pragma once

#include "game/core/ICurrency.h"

#include <cmath>
#include <limits>
#include <memory>
#include <type_traits>
#include <utility>

namespace VorlGames::VorlGameResources {

// The error line of a refused amount.
void ReportRefusedAmount(const char* operation, double value);

// An amount of int or float with change events. Changes smaller than 0.0001 raise nothing.
template <class T>
class GameCurrency final : public ICurrency {
    static_assert(std::is_same_v<T, int> || std::is_same_v<T, float>, "Only int or float are supported.");

public:
    // The currency keeps its type asset alive: the registry outlives the scene that made it.
    GameCurrency(std::shared_ptr<const GameCurrencyType> type, T initialAmount)
        : type_(std::move(type)), amount(initialAmount) {}

    const GameCurrencyType& Type() const override { return *type_; }
    double GetAmount() const override { return static_cast<double>(amount); }
    bool HasEnough(double value) const override { return value <= static_cast<double>(amount); }

    // No lower bound: a negative value can take the amount below zero. A value that is not a finite
    // number, or that would leave the amount infinite, is refused with an error line: once held, it
    // would be saved and would never compare as enough again.
    void Add(double value, bool silent) override {
        const double old = amount;
        if (!Accepts("Add", value, old + value)) return;
        amount = Convert(old + value);
        if (!silent) RaiseEvents(old, old + value);
    }
    bool TrySpend(double value, bool silent) override {
        const double old = amount;
        if (!Accepts("TrySpend", value, old - value)) return false;
        if (!(value <= old)) return false;
        amount = Convert(old - value);
        if (!silent) RaiseEvents(old, old - value);
        return true;
    }
    void Set(double value, bool silent) override {
        const double old = amount;
        if (!Accepts("Set", value, value)) return;
        amount = Convert(value);
        if (!silent) RaiseEvents(old, value);
    }

private:
    static bool Accepts(const char* operation, double value, double result) {
        bool finite = std::isfinite(value);
        if constexpr (std::is_same_v<T, float>)
            finite = finite && std::fabs(result) <= static_cast<double>(std::numeric_limits<float>::max());
        if (!finite) ReportRefusedAmount(operation, value);
        return finite;
    }

    static T Convert(double value) {
        if constexpr (std::is_same_v<T, int>) {
            // Toward zero; out-of-range values saturate instead of being undefined.
            if (std::isnan(value)) return 0;
            if (value >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
            if (value <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
            return static_cast<int>(value);
        } else {
            return static_cast<float>(value);
        }
    }

    void RaiseEvents(double oldValue, double newValue) {
        if (std::fabs(newValue - oldValue) < 0.0001) return;
        OnValueChanged.Raise(newValue);
        if (newValue > oldValue)
            OnValueIncreased.Raise(newValue);
        else if (newValue < oldValue)
            OnValueDecreased.Raise(newValue);
    }

    std::shared_ptr<const GameCurrencyType> type_;
    T amount;
};

}  // namespace VorlGames::VorlGameResources
