/*
 * Gives one kind of provider a head start over the inherited first-ready choice, at the price of
 * waiting for that one prepare before anything else is tried. SelectProvider only forwards to a
 * static coroutine that holds its arguments by value, so a selection that is waiting refers to
 * nothing in the selector.
 */
#pragma once

#include "sdk/ads/FirstReadySelector.h"
#include "sdk/foundation/logging/Log.h"

#include <algorithm>

namespace Vantorin::Advertisements::Selectors {

// Tries the cross-promotion provider first, then falls back to the first-ready choice over every
// provider, the cross-promotion one included. Stateless; main thread only.
template <class T>
class CrossPromoFirstSelector : public FirstReadySelector<T> {
public:
    using Provider = typename FirstReadySelector<T>::Provider;

    ::Engine::Task<Provider> SelectProvider(std::vector<Provider> providers, std::string placement, bool immediate,
                                            ::Engine::CancellationToken cancellationToken) override {
        (void)immediate;
        return SelectCrossPromoFirst(std::move(providers), std::move(placement), std::move(cancellationToken));
    }

private:
    static ::Engine::Task<Provider> SelectCrossPromoFirst(std::vector<Provider> providers, std::string placement,
                                                          ::Engine::CancellationToken token) {
        // A null entry is passed over, since dynamic_cast of a null pointer gives null. The
        // iterator stays valid across the wait because the vector belongs to this coroutine and is
        // moved only for the fallback.
        const auto crossPromo = std::find_if(providers.begin(), providers.end(), [](const Provider& provider) {
            return dynamic_cast<ICrossPromoProvider*>(provider.get()) != nullptr;
        });
        if (crossPromo != providers.end()) {
            const auto preparing = AdvertisementsExtensions::PrepareOrTimeout<T>(*crossPromo, placement, token);
            const bool ready = co_await preparing;
            if (ready) co_return *crossPromo;
            Log::Info("[Advertisements:CrossPromoFirstSelector] CrossPromo provider was not ready, falling back.");
        }
        // The list goes on whole: with {A, crossPromo} and crossPromo not ready above, A is
        // checked first here and crossPromo gets a second try.
        const auto fallback =
            FirstReadySelector<T>::SelectFirstReady(std::move(providers), std::move(placement), std::move(token));
        Provider chosen = co_await fallback;
        co_return chosen;
    }
};

}  // namespace Vantorin::Advertisements::Selectors
