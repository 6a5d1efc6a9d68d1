/*
 * Runs up to three stages in order, each awaited before the next begins: one ordinary provider,
 * one cross-promotion provider, then the inherited first-ready choice over the full list. The
 * stages share the list, placement and token held by the static coroutine, which never touches the
 * selector object.
 */
#pragma once

#include "sdk/ads/FirstReadySelector.h"
#include "sdk/foundation/logging/Log.h"

#include <algorithm>

namespace Vantorin::Advertisements::Selectors {

// Tries the first provider that is not cross-promotion, then the cross-promotion provider, then falls
// back to the first-ready choice over every provider. Stateless; main thread only.
template <class T>
class CrossPromoLastSelector : public FirstReadySelector<T> {
public:
    using Provider = typename FirstReadySelector<T>::Provider;

    ::Engine::Task<Provider> SelectProvider(std::vector<Provider> providers, std::string placement, bool immediate,
                                            ::Engine::CancellationToken cancellationToken) override {
        (void)immediate;
        return SelectCrossPromoLast(std::move(providers), std::move(placement), std::move(cancellationToken));
    }

private:
    static bool IsCrossPromo(const Provider& provider) {
        // Null gives false here, so a caller looking for the opposite has to test for null itself.
        return dynamic_cast<ICrossPromoProvider*>(provider.get()) != nullptr;
    }

    static ::Engine::Task<Provider> SelectCrossPromoLast(std::vector<Provider> providers, std::string placement,
                                                         ::Engine::CancellationToken token) {
        // Only the first match gets this early turn. With {crossPromo, A, B} the order is A, then
        // crossPromo, then all three together, so B is first tried in the fallback.
        const auto other =
            std::find_if(providers.begin(), providers.end(), [](const Provider& p) { return p && !IsCrossPromo(p); });
        const auto crossPromo = std::find_if(providers.begin(), providers.end(), IsCrossPromo);
        if (other != providers.end()) {
            const auto preparing = AdvertisementsExtensions::PrepareOrTimeout<T>(*other, placement, token);
            const bool ready = co_await preparing;
            if (ready) co_return *other;
        }
        Log::Info("[Advertisements:CrossPromoLastSelector] Mediation provider was not ready, falling back.");
        // Reached both when the ordinary provider failed and when the list has none, so a list of
        // cross-promotion providers alone starts here.
        if (crossPromo != providers.end()) {
            const auto preparing = AdvertisementsExtensions::PrepareOrTimeout<T>(*crossPromo, placement, token);
            const bool ready = co_await preparing;
            if (ready) co_return *crossPromo;
        }
        // The moves must stay in this last stage, because both iterators point into the vector and
        // the earlier prepares still use the placement and token.
        const auto fallback =
            FirstReadySelector<T>::SelectFirstReady(std::move(providers), std::move(placement), std::move(token));
        Provider chosen = co_await fallback;
        co_return chosen;
    }
};

}  // namespace Vantorin::Advertisements::Selectors
