#pragma once

#include "platform/core/CancellationToken.h"
#include "platform/core/Task.h"
#include "platform/core/TaskCombinators.h"
#include "sdk/ads/AdUnitContracts.h"
#include "sdk/ads/AdvertisementsExtensions.h"

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Vantorin::Advertisements::Selectors {

// Takes the first provider that is ready, else the first that becomes ready. Stateless: a selection
// never touches the selector once it waits, so overlapping selections do not meet. Main thread only.
template <class T>
class FirstReadySelector : public virtual ISelector<T> {
public:
    using Provider = typename ISelector<T>::Provider;

    // `immediate` changes nothing here; the token goes to every prepare.
    ::Engine::Task<Provider> SelectProvider(std::vector<Provider> providers, std::string placement, bool immediate,
                                            ::Engine::CancellationToken cancellationToken) override {
        (void)immediate;
        return SelectFirstReady(std::move(providers), std::move(placement), std::move(cancellationToken));
    }
    void OnFinished(const T& result) override { (void)result; }

protected:
    static ::Engine::Task<Provider> SelectFirstReady(std::vector<Provider> providers, std::string placement,
                                                     ::Engine::CancellationToken token);
};

template <class T>
::Engine::Task<typename FirstReadySelector<T>::Provider> FirstReadySelector<T>::SelectFirstReady(
    std::vector<Provider> providers, std::string placement, ::Engine::CancellationToken token) {
    // A ready provider that needs no placement is taken as it is; one that does is confirmed with a
    // prepare that may not wait.
    for (const auto& provider : providers) {
        if (!provider) continue;
        auto* placementAware = dynamic_cast<IPlacementAwareAdProvider*>(provider.get());
        if (placementAware) placementAware->UpdatePlacement(placement);
        if (!provider->IsReady()) continue;
        if (!placementAware && !dynamic_cast<ICrossPromoProvider*>(provider.get())) co_return provider;
        const auto confirming = AdvertisementsExtensions::PrepareOrTimeout<T>(provider, placement, 0, token);
        const bool confirmed = co_await confirming;
        if (confirmed) co_return provider;
    }

    // Then all of them at once; the first to get ready wins, wherever it stands in the list.
    std::vector<::Engine::Task<bool>> prepares;
    std::vector<Provider> preparing;
    for (const auto& provider : providers) {
        if (!provider) continue;
        prepares.push_back(AdvertisementsExtensions::PrepareOrTimeout<T>(provider, placement, token));
        preparing.push_back(provider);
    }
    while (!prepares.empty()) {
        const auto first = ::Engine::Tasks::WhenAny(prepares);
        const std::size_t index = co_await first;
        const bool ready = prepares[index].GetResult();
        if (ready) co_return preparing[index];
        prepares.erase(prepares.begin() + static_cast<std::ptrdiff_t>(index));
        preparing.erase(preparing.begin() + static_cast<std::ptrdiff_t>(index));
    }
    co_return nullptr;
}

}  // namespace Vantorin::Advertisements::Selectors
