/*
 * Narrows the discovered provider types to those a controller may create, working on type
 * information alone, so no provider is instantiated here. The configuration is first resolved to
 * at most one selected mediation type, with a log line for each way that can fail. One pass over
 * the candidates then applies the dummy and mediation rules. A failed selection costs the unit its
 * mediation providers but leaves the others in place.
 */
#include "sdk/ads/AdUnitControllerBase.h"

#include <algorithm>

namespace Vantorin::Advertisements::Detail {

using Type = const ::Engine::TypeInfo*;

namespace {

// Null on either side gives false, so callers need no null checks of their own.
bool Implements(Type contract, Type type) { return contract && type && contract->IsAssignableFrom(type); }

}  // namespace

// IMediationProvider wins outright, even for a type that also implements the bidding or
// cross-promo contract.
bool IsMediationProviderType(Type type) {
    if (Implements(TypeOf<IMediationProvider>(), type)) return true;
    // A dummy stands in for the mediation unless it says it is one of the others.
    return Implements(TypeOf<IDummyProvider>(), type) && !Implements(TypeOf<ICrossPromoProvider>(), type) &&
           !Implements(TypeOf<IBiddingProvider>(), type);
}

std::vector<Type> FilterProviderTypes(const std::vector<Type>& types,
                                      const Configuration::AdvertisementsConfigNode* configNode, Type adResultType,
                                      Type providerContractType, bool useDummyProviders) {
    constexpr const char* Tag = "Advertisements";
    constexpr const char* Method = "GetProviders";
    const std::string resultName = adResultType ? adResultType->Name() : std::string("null");
    // A null node counts as no explicit source, which is why the later branches can dereference
    // configNode unchecked.
    const bool hasExplicitMediationSource = configNode && configNode->HasExplicitMediationProviderSource();
    Type sourceType = nullptr;
    Type selectedType = nullptr;
    if (hasExplicitMediationSource) {
        sourceType = configNode->GetMediationProviderSourceType();
        // Asked only of a source that resolved, so its failure is logged once.
        if (sourceType) selectedType = configNode->GetMediationProviderTypeForAdUnit(adResultType);
    }

    if (!hasExplicitMediationSource) {
        if (std::any_of(types.begin(), types.end(), IsMediationProviderType))
            Log::InfoFormat(
                "[{0}:{1}] No mediation provider source configured for {2}; using legacy implicit mediation provider "
                "loading.",
                Tag, Method, resultName);
    } else if (!sourceType) {
        Log::ErrorFormat(
            "[{0}:{1}] Mediation provider source '{2}' could not be resolved for {3}. Only non-mediation providers "
            "will be loaded.",
            Tag, Method, configNode->mediationProviderSource, resultName);
    } else if (!selectedType) {
        Log::WarningFormat(
            "[{0}:{1}] Mediation provider source '{2}' does not provide a mediation provider for {3}. Only "
            "non-mediation providers "
            "will be loaded.",
            Tag, Method, sourceType->FullName(), resultName);
    } else if (!Implements(providerContractType, selectedType)) {
        Log::ErrorFormat(
            "[{0}:{1}] Provider type '{2}' returned by mediation source '{3}' is not assignable to {4}. Only "
            "non-mediation providers "
            "will be loaded.",
            Tag, Method, selectedType->FullName(), sourceType->FullName(),
            providerContractType ? providerContractType->FullName() : std::string("null"));
        // Cleared so the loop below treats a mismatched type like no selection; otherwise it could
        // still pass the filter.
        selectedType = nullptr;
    }

    std::vector<Type> kept;
    for (const Type type : types) {
        if (!useDummyProviders && Implements(TypeOf<IDummyProvider>(), type)) continue;
        // Subclasses of the selected type pass too. With mediation types A and B and bidding type
        // C, selecting A keeps A and C, while a null selection keeps only C. Allowed dummies that
        // count as mediation are filtered here as well.
        if (hasExplicitMediationSource && IsMediationProviderType(type) &&
            !(selectedType && selectedType->IsAssignableFrom(type)))
            continue;
        kept.push_back(type);
    }
    return kept;
}

}  // namespace Vantorin::Advertisements::Detail
