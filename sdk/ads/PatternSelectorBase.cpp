/*
 * Loads one selector's parameters and shares them through a process-wide registry. The first load
 * creates a loader, waits for it, stores it under its ad unit and raises the registry event. Later
 * changes in that loader raise the same event.
 */
#include "sdk/ads/PatternSelectorBase.h"

#include "sdk/ads/ParametersLoader.h"

namespace Vantorin::Advertisements::Selectors::Patterns {

std::map<CrossPromo::AdUnit, std::shared_ptr<IPatternParameterProvider>>& PatternSelectorBase::ParameterDict() {
    static std::map<CrossPromo::AdUnit, std::shared_ptr<IPatternParameterProvider>> dict;
    return dict;
}

::Engine::Event<>& PatternSelectorBase::parameterDictUpdated() {
    static ::Engine::Event<> updated;
    return updated;
}

void PatternSelectorBase::ResetForTests() {
    ParameterDict().clear();
    parameterDictUpdated().Clear();
}

::Engine::Task<> PatternSelectorBase::EnsureConfigLoaded(::Engine::CancellationToken token) {
    // Parameters given to the constructor end here too, so they are not registered by this call.
    if (parameters) return ::Engine::Tasks::CompletedTask();
    // Stored before the load, so a selection that starts meanwhile goes on with the defaults.
    parameters = std::make_shared<ParametersLoader>(crossPromoAdUnit);
    return Register(parameters, crossPromoAdUnit, std::move(token));
}

::Engine::Task<> PatternSelectorBase::Register(std::shared_ptr<IPatternParameterProvider> loader,
                                               CrossPromo::AdUnit unit, ::Engine::CancellationToken token) {
    auto load = loader->EnsureConfigLoaded(std::move(token));
    // A failed load leaves the coroutine here, before the registry or its event is touched.
    co_await load;
    // Stored before the raise, so handlers find the entry; a later loader for the same unit
    // replaces it.
    ParameterDict()[unit] = loader;
    loader->SetCurrentPlayer(loader->DefaultPatternPlayer());
    loader->ParametersChanged().Add([] { parameterDictUpdated().Raise(); });
    parameterDictUpdated().Raise();
}

::Engine::Task<> PatternSelectorBase::WaitAll(::Engine::Task<std::vector<bool>> all) { co_await all; }

}  // namespace Vantorin::Advertisements::Selectors::Patterns
