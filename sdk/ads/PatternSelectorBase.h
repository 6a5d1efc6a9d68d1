#pragma once

#include "platform/core/CancellationToken.h"
#include "platform/core/Event.h"
#include "platform/core/Task.h"
#include "platform/core/TaskCombinators.h"
#include "sdk/ads/AdResults.h"
#include "sdk/ads/AdUnitContracts.h"
#include "sdk/ads/AdvertisementsExtensions.h"
#include "sdk/ads/IPatternParameterProvider.h"
#include "sdk/crosspromo/AdUnit.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace Vantorin::Advertisements::Selectors::Patterns {

// The half of the pattern selector that does not depend on the result kind: the unit's parameters and
// the process-wide registry of every unit's loaded parameters, which the selectors share with the
// tester panel. Main thread.
class PatternSelectorBase {
public:
    // Stands for "no unit" until the selector maps its result kind.
    static constexpr CrossPromo::AdUnit NonLoadedAdUnit = CrossPromo::AdUnit::InteractiveIcon;

    virtual ~PatternSelectorBase() = default;

    // Every unit's parameters once loaded; lives as long as the process (tests reset it).
    static std::map<CrossPromo::AdUnit, std::shared_ptr<IPatternParameterProvider>>& ParameterDict();
    // Raised when a unit's parameters are registered or change.
    static ::Engine::Event<>& parameterDictUpdated();
    static void ResetForTests();

    template <class T>
    static CrossPromo::AdUnit GetAdUnitFromType() {
        if constexpr (std::is_same_v<T, IInterstitialAdResult>) return CrossPromo::AdUnit::Interstitial;
        if constexpr (std::is_same_v<T, IRewardedAdResult>) return CrossPromo::AdUnit::Rewarded;
        if constexpr (std::is_same_v<T, IBannerAdResult>) return CrossPromo::AdUnit::Banner;
        return NonLoadedAdUnit;
    }

    const std::shared_ptr<IPatternParameterProvider>& Parameters() const { return parameters; }
    CrossPromo::AdUnit CrossPromoAdUnit() const { return crossPromoAdUnit; }
    const std::string& LogPrefix() const { return logPrefix; }

protected:
    PatternSelectorBase() = default;
    explicit PatternSelectorBase(std::shared_ptr<IPatternParameterProvider> settings)
        : parameters(std::move(settings)) {}

    template <class T>
    void PrepareAdUnit() {
        crossPromoAdUnit = GetAdUnitFromType<T>();
        logPrefix = "[PatternSelector : " + CrossPromo::ToString(crossPromoAdUnit) + "]";
    }

    // Loads this selector's unit parameters on the first call and registers them; later calls, also
    // while the first still loads, end at once. A failed load fails the task and keeps the loader.
    ::Engine::Task<> EnsureConfigLoaded(::Engine::CancellationToken token);

    // Prepares every present provider at once and ends when all have answered; a provider listed in
    // two roles is prepared once.
    template <class T>
    static ::Engine::Task<> WaitForAllProvidersReady(std::vector<std::shared_ptr<IAdUnitProvider<T>>> providers,
                                                     std::string placement, std::int64_t timeoutMs,
                                                     ::Engine::CancellationToken token) {
        std::vector<::Engine::Task<bool>> prepares;
        for (auto it = providers.begin(); it != providers.end(); ++it)
            if (*it && std::find(providers.begin(), it, *it) == it)
                prepares.push_back(AdvertisementsExtensions::PrepareOrTimeout<T>(*it, placement, timeoutMs, token));
        if (prepares.empty()) return ::Engine::Tasks::CompletedTask();
        auto all = ::Engine::Tasks::WhenAll(prepares);
        return WaitAll(std::move(all));
    }

    std::shared_ptr<IPatternParameterProvider> parameters;
    std::string logPrefix;
    CrossPromo::AdUnit crossPromoAdUnit = NonLoadedAdUnit;

private:
    static ::Engine::Task<> Register(std::shared_ptr<IPatternParameterProvider> loader, CrossPromo::AdUnit unit,
                                     ::Engine::CancellationToken token);
    static ::Engine::Task<> WaitAll(::Engine::Task<std::vector<bool>> all);
};

}  // namespace Vantorin::Advertisements::Selectors::Patterns
