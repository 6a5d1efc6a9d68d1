#pragma once

#include "platform/runtime/TypeRegistry.h"
#include "sdk/ads/AdUnitContracts.h"
#include "sdk/ads/AdUnitController.h"
#include "sdk/ads/AdUnitControllerBase.h"
#include "sdk/ads/AdvertisementsTypes.h"
#include "sdk/ads/CrossPromoFirstSelector.h"
#include "sdk/ads/CrossPromoLastSelector.h"
#include "sdk/ads/FirstReadySelector.h"
#include "sdk/ads/PatternSelector.h"

#include <stdexcept>
#include <string>

// The registry knows a generic class only through the closings it was given, so each result kind
// registers its own. A module that adds a kind (the more-games unit of cross-promotion) registers the
// result interface, then calls both functions for it from its own unit, after
// RegisterAdvertisementsTypes.
namespace Vantorin::Advertisements {

namespace Detail {
inline const ::Engine::TypeInfo* Definition(::Engine::TypeRegistry::Unit& unit, const char* fullName) {
    const auto* definition = unit.Registry().FindByFullName(fullName);
    if (!definition) throw std::invalid_argument(std::string("Register the ads types before closing ") + fullName);
    return definition;
}
template <class T>
const ::Engine::TypeInfo* ResultType(::Engine::TypeRegistry::Unit& unit) {
    const auto* result = unit.Registry().template Of<T>();
    if (!result)
        throw std::invalid_argument("Register the result interface " + unit.Registry().NameOf(typeid(T)) +
                                    " before its ad unit");
    return result;
}
}  // namespace Detail

// The contracts over T: the provider, selector and controller contracts.
template <class T>
void RegisterAdUnitContractTypes(::Engine::TypeRegistry::Unit& unit) {
    const auto* result = Detail::ResultType<T>(unit);
    unit.Generic<IAdUnitProvider<T>>(Detail::Definition(unit, AdUnitProviderTypeName), {result})
        .template Implements<IAdState>();
    unit.Generic<ISelector<T>>(Detail::Definition(unit, SelectorContractTypeName), {result})
        .template Implements<ISelectorMarker>();
    unit.Generic<IAdUnitController<T>>(Detail::Definition(unit, AdUnitControllerContractTypeName), {result})
        .template Implements<IAdUnitControllerBase>();
}

// The service module's classes over T: the controller base, the three simple selectors and the pattern selector.
template <class T>
void RegisterAdUnitTypes(::Engine::TypeRegistry::Unit& unit) {
    const auto* result = Detail::ResultType<T>(unit);
    unit.Generic<AdUnitControllerBase<T>>(Detail::Definition(unit, AdUnitControllerBaseTypeName), {result})
        .template Implements<IAdUnitController<T>>();
    unit.Generic<Selectors::FirstReadySelector<T>>(Detail::Definition(unit, Configuration::FirstReadySelectorTypeName),
                                                   {result})
        .template Implements<ISelector<T>>();
    unit.Generic<Selectors::CrossPromoFirstSelector<T>>(
            Detail::Definition(unit, Configuration::CrossPromoFirstSelectorTypeName), {result})
        .template Base<Selectors::FirstReadySelector<T>>();
    unit.Generic<Selectors::CrossPromoLastSelector<T>>(
            Detail::Definition(unit, Configuration::CrossPromoLastSelectorTypeName), {result})
        .template Base<Selectors::FirstReadySelector<T>>();
    unit.Generic<Selectors::PatternSelector<T>>(Detail::Definition(unit, Configuration::PatternSelectorTypeName),
                                                {result})
        .template Implements<ISelector<T>>();
}

// The controller class over T, for a kind that has a controller; a kind is an ad unit only then.
template <class T>
void RegisterAdUnitControllerType(::Engine::TypeRegistry::Unit& unit) {
    const auto* result = Detail::ResultType<T>(unit);
    unit.Generic<AdUnitController<T>>(Detail::Definition(unit, AdUnitControllerTypeName), {result})
        .template Base<AdUnitControllerBase<T>>()
        .Abstract();
}

}  // namespace Vantorin::Advertisements
