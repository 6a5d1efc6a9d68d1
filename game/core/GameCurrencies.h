#pragma once

#include "game/core/MyGameCurrencyType.h"
#include "studio/common/IInitializable.h"
#include "studio/common/Singleton.h"

#include <memory>

namespace Tollmere {

// The one way gameplay earns, spends and sets currency: registers money (float) and premium (whole)
// currency with their saved amounts at start, and writes every changed amount into the save store.
class GameCurrencies final : public VorlGames::Common::Singleton<GameCurrencies>,
                             public VorlGames::VorlMisc::Initialization::IInitializable {
public:
    // Scene settings.
    std::shared_ptr<const MyGameCurrencyType> moneyCurrency;
    std::shared_ptr<const MyGameCurrencyType> premiumCurrency;
    int initializeOrder = 0;

    // The same two assets, published from initialisation on.
    static inline std::shared_ptr<const MyGameCurrencyType> MoneyCurrency;
    static inline std::shared_ptr<const MyGameCurrencyType> PremiumCurrency;

    int InitializeOrder() const override { return initializeOrder; }
    void Initialize() override;

    void Add(const MyGameCurrencyType* currencyType, double value);
    bool TrySpend(const MyGameCurrencyType* currencyType, double value);
    void Set(const MyGameCurrencyType* currencyType, double value);
    bool HasEnough(const MyGameCurrencyType* currencyType, double value) const;
    double GetAmount(const VorlGames::VorlGameResources::GameCurrencyType* currencyType) const;
    // Money to "Currency_Money", premium to "Currency_Premium"; any other type is not saved.
    void SaveCurrency(const MyGameCurrencyType* currencyType, double value);
};

}  // namespace Tollmere
