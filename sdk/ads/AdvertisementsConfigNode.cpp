/*
 * Turns a loaded configuration into usable selector settings and resolves the names in it to
 * types. Loading enters at OnDeserialization, which runs OnValidate, which fills the records once
 * through InitializeTypes and then applies the lock; lookups afterwards only read the records. Two
 * flags kept outside the node, pattern selector availability and locking, steer both the repair
 * and the static lock test, so the node that ran last sets them for all nodes. Names from the
 * records resolve through FindType, so a replaced finder changes the repair as well as the
 * lookups.
 */
#include "sdk/ads/AdvertisementsConfigNode.h"

#include "sdk/ads/AdUnitContracts.h"
#include "sdk/ads/AdvertisementsExtensions.h"
#include "sdk/ads/AdvertisementsService.h"
#include "sdk/foundation/logging/Log.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <stdexcept>
#include <utility>

namespace Vantorin::Advertisements::Configuration {

using Type = AdvertisementsConfigNode::Type;

// ---- process-wide state ----

namespace {

constexpr const char* NodeTag = "AdvertisementsConfigNode";
// Simple interface names, compared as whole strings; a namespace-qualified name would not match.
constexpr std::array<std::string_view, 3> SelectorLockedAdUnits{"IBannerAdResult", "IInterstitialAdResult",
                                                                "IRewardedAdResult"};

// Starts false, so IsSelectorLocked answers false for every unit until InitializeTypes or
// OnValidate has looked the selector up.
bool patternSelectorAvailable = false;
bool lockSelectorsEnabled = true;
// The ad units found by the last default fill.
std::vector<Type> adUnitTypes;

// A function-local static is constructed on first use, so a finder can be replaced even while
// other static objects are still being initialised. Returned by reference because
// ReplaceTypeFinder swaps it in place.
AdvertisementsConfigNode::TypeFinder& Finder() {
    static AdvertisementsConfigNode::TypeFinder finder;
    return finder;
}

// The two units that choose their own selector: neither locked nor reset.
bool IsAppOpenOrMoreGames(std::string_view resultTypeName) {
    return resultTypeName == "IAppOpenAdResult" || resultTypeName == "IMoreGamesAdResult";
}

// Empty text counts as blank because all_of is true for an empty range. The unsigned char
// parameter matters: isspace is undefined for negative values, which plain char can give for
// non-ASCII bytes.
bool IsBlank(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c) != 0; });
}

// Names written before the selectors moved into their own namespace.
std::string Migrated(std::string selectorType) {
    if (selectorType == "Vantorin.Advertisements.CrossPromoFirst`1") return CrossPromoFirstSelectorTypeName;
    if (selectorType == "Vantorin.Advertisements.CrossPromoLast`1") return CrossPromoLastSelectorTypeName;
    return selectorType;
}

const std::string& DisplayNameOf(const AdvertisementsAdUnitConfiguration& entry) {
    return entry.adUnitName.empty() ? entry.adUnitResultType : entry.adUnitName;
}

}  // namespace

// ---- lookups ----

Type AdvertisementsConfigNode::FindType(std::string_view typeName) {
    if (typeName.empty()) return nullptr;
    if (const auto& finder = Finder()) return finder(typeName);
    return ::Engine::TypeRegistry::Instance().FindByFullName(typeName);
}

AdvertisementsConfigNode::TypeFinder AdvertisementsConfigNode::ReplaceTypeFinder(TypeFinder finder) {
    return std::exchange(Finder(), std::move(finder));
}

bool AdvertisementsConfigNode::LookUpPatternSelector() { return FindType(PatternSelectorTypeName) != nullptr; }

std::string AdvertisementsConfigNode::DefaultSelectorFor(std::string_view adUnitResultType) {
    if (adUnitResultType == "IAppOpenAdResult") return FirstReadySelectorTypeName;
    if (adUnitResultType == "IMoreGamesAdResult") return CrossPromoFirstSelectorTypeName;
    return PatternSelectorTypeName;
}

bool AdvertisementsConfigNode::IsSelectorLocked(std::string_view adUnitResultType) {
    return !adUnitResultType.empty() && patternSelectorAvailable && lockSelectorsEnabled &&
           std::find(SelectorLockedAdUnits.begin(), SelectorLockedAdUnits.end(), adUnitResultType) !=
               SelectorLockedAdUnits.end();
}

// The first match wins when two records name the same unit. The pointer is borrowed from
// adUnitConfigs and lasts only as long as its record.
AdvertisementsAdUnitConfiguration* AdvertisementsConfigNode::FindEntry(std::string_view resultTypeName) const {
    for (const auto& entry : adUnitConfigs)
        if (entry && entry->adUnitResultType == resultTypeName) return entry.get();
    return nullptr;
}

// A found record is shared, not copied, so the caller's edits reach the configuration; edits to
// the fallback record go nowhere.
std::shared_ptr<AdvertisementsAdUnitConfiguration> AdvertisementsConfigNode::GetConfigForAdUnit(
    std::string_view resultTypeName) const {
    for (const auto& entry : adUnitConfigs)
        if (entry && entry->adUnitResultType == resultTypeName) return entry;
    Log::Info("[AdvertisementsConfigNode] No config found for " + std::string(resultTypeName) +
              ", default will be used.");
    return std::make_shared<AdvertisementsAdUnitConfiguration>();
}

Type AdvertisementsConfigNode::GetSelectorTypeForAdUnit(Type resultType) const {
    // A null type is looked up under the name "null", so it normally ends in the exception below
    // instead of a crash.
    const std::string simpleName = resultType ? resultType->Name() : std::string("null");
    const std::string fullName = resultType ? resultType->FullName() : std::string("null");
    const auto* entry = FindEntry(simpleName);
    if (!entry) throw std::runtime_error("No config found for type " + fullName + " in " + Key());
    if (entry->selectorType.empty()) {
        const std::string reason =
            patternSelectorAvailable
                ? std::string("No selector type set. PatternSelector (") + PatternSelectorTypeName + ") is the default."
                : std::string("PatternSelector not available and no selector type set");
        throw std::runtime_error(reason + " for type " + fullName + " in " + Key());
    }
    if (Type named = FindType(entry->selectorType)) return named;
    const std::string fallback = DefaultSelectorFor(simpleName);
    if (Type byDefault = FindType(fallback)) {
        Log::ErrorFormat("[Advertisements:{0}] Could not find selector type {1}, returning default {2}",
                         "GetSelectorTypeForAdUnit", entry->selectorType, fallback);
        return byDefault;
    }
    // Adds something only for IAppOpenAdResult and IMoreGamesAdResult: for other units
    // DefaultSelectorFor has already given PatternSelectorTypeName. An app-open record with an
    // unknown name thus tries the first-ready selector, then the pattern selector.
    if (patternSelectorAvailable) {
        if (Type pattern = FindType(PatternSelectorTypeName)) {
            Log::ErrorFormat("[Advertisements:{0}] Could not find selector type {1}, returning default {2}",
                             "GetSelectorTypeForAdUnit", entry->selectorType, PatternSelectorTypeName);
            return pattern;
        }
    }
    Log::ErrorFormat(
        "[Advertisements:{0}] Could not find selector type {1} and PatternSelector is not available. Please set a "
        "valid selector.",
        "GetSelectorTypeForAdUnit", entry->selectorType);
    return nullptr;
}

// ---- mediation provider source ----

bool AdvertisementsConfigNode::HasExplicitMediationProviderSource() const { return !IsBlank(mediationProviderSource); }

Type AdvertisementsConfigNode::GetMediationProviderSourceType() const {
    if (!HasExplicitMediationProviderSource()) return nullptr;
    Type source = FindType(mediationProviderSource);
    if (!source) {
        Log::ErrorFormat("[Advertisements:{0}] Could not find mediation provider source type {1}.",
                         "GetMediationProviderSourceType", mediationProviderSource);
        return nullptr;
    }
    // Checked on the type, before anything is constructed, because the cast in
    // GetMediationProviderTypeForAdUnit is static and tests nothing itself.
    const Type contract = TypeOf<IMediationProviderSource>();
    if (!contract || !contract->IsAssignableFrom(source)) {
        Log::ErrorFormat("[Advertisements:{0}] Type {1} does not implement {2}.", "GetMediationProviderSourceType",
                         mediationProviderSource, "IMediationProviderSource");
        return nullptr;
    }
    return source;
}

Type AdvertisementsConfigNode::GetMediationProviderTypeForAdUnit(Type resultType) const {
    const Type sourceType = GetMediationProviderSourceType();
    if (!sourceType) return nullptr;
    // A fresh source every time: sources are cheap and keep no state between questions.
    std::shared_ptr<IMediationProviderSource> source;
    try {
        // A null instance is turned into an exception so that it shares the log and null return of
        // a throwing constructor.
        auto made = sourceType->CreateInstance();
        if (!made) throw std::runtime_error("it has no parameterless constructor");
        source = std::static_pointer_cast<IMediationProviderSource>(
            sourceType->CastTo(made, TypeOf<IMediationProviderSource>()));
    } catch (const std::exception& error) {
        Log::ErrorFormat("[Advertisements:{0}] Failed to create mediation provider source {1}. {2}",
                         "GetMediationProviderTypeForAdUnit", sourceType->FullName(), std::string(error.what()));
        return nullptr;
    }
    if (!source) {
        Log::ErrorFormat("[Advertisements:{0}] Created mediation provider source {1} but it was not assignable to {2}.",
                         "GetMediationProviderTypeForAdUnit", sourceType->FullName(), "IMediationProviderSource");
        return nullptr;
    }
    // A separate try block, so the log tells a source that could not be built from one that failed
    // on this unit.
    try {
        return source->GetProviderType(resultType);
    } catch (const std::exception& error) {
        Log::ErrorFormat("[Advertisements:{0}] Mediation provider source {1} failed resolving {2}. {3}",
                         "GetMediationProviderTypeForAdUnit", sourceType->FullName(),
                         resultType ? resultType->Name() : std::string("null"), std::string(error.what()));
        return nullptr;
    }
}

// ---- defaults, migration and lock ----

void AdvertisementsConfigNode::ApplyLock(AdvertisementsAdUnitConfiguration* entry) {
    if (!entry || IsAppOpenOrMoreGames(entry->adUnitResultType) || !IsSelectorLocked(entry->adUnitResultType)) return;
    // Leaving here keeps the warning for records that really change; an empty selector name counts
    // as a change.
    if (entry->selectorType == PatternSelectorTypeName) return;
    Log::WarningFormat("[{0}] Selector for {1} is locked to PatternSelector. Resetting to default {2}.", NodeTag,
                       DisplayNameOf(*entry), PatternSelectorTypeName);
    entry->selectorType = PatternSelectorTypeName;
}

void AdvertisementsConfigNode::InitializeTypes() {
    // The flag is set before the work, so a second call does nothing, even if the first one left
    // by an exception.
    if (initializeTypesRun) return;
    initializeTypesRun = true;
    // Both flags must be set before the loop: the choice of selector reads the first and ApplyLock
    // reads both through IsSelectorLocked.
    patternSelectorAvailable = LookUpPatternSelector();
    lockSelectorsEnabled = enableSelectorLocking;
    if (!patternSelectorAvailable)
        Log::WarningFormat(
            "[{0}] Could not find default selector type {1}. Please make sure Pattern Selector module is included.",
            NodeTag, PatternSelectorTypeName);

    adUnitTypes = AdvertisementsService::GetAdResultTypes();
    for (const Type unitType : adUnitTypes) {
        const std::string& resultName = unitType->Name();
        std::string chosen = DefaultSelectorFor(resultName);
        auto* entry = FindEntry(resultName);
        if (entry) {
            // With the pattern selector available, a banner record naming FirstReadySelector gets
            // PatternSelectorTypeName, while an app-open record keeps its name. Without it, a
            // pattern selector name is emptied and other names stay.
            if (!patternSelectorAvailable)
                chosen = entry->selectorType == PatternSelectorTypeName ? std::string() : entry->selectorType;
            // A first-ready selector on a unit that must use the pattern selector is an old default: reset it.
            else if (entry->selectorType.find("FirstReadySelector") == std::string::npos ||
                     IsAppOpenOrMoreGames(resultName))
                chosen = entry->selectorType;
            entry->selectorType = Migrated(std::move(chosen));
        } else {
            auto made = std::make_shared<AdvertisementsAdUnitConfiguration>();
            made->adUnitResultType = resultName;
            made->adUnitName = AdvertisementsExtensions::GetAdUnitName(unitType);
            // An empty name makes GetSelectorTypeForAdUnit throw for this unit, whereas the name
            // of an absent selector would only be logged there.
            made->selectorType =
                !patternSelectorAvailable && !IsAppOpenOrMoreGames(resultName) ? std::string() : chosen;
            // Taken before the move; the record itself stays put, and growing the list moves only
            // the shared pointers.
            entry = made.get();
            adUnitConfigs.push_back(std::move(made));
        }
        ApplyLock(entry);
    }
}

void AdvertisementsConfigNode::OnValidate() {
    // InitializeTypes looks the selector up only once per node, so a later validation notices here
    // that it has become available. This step never sets the flag back to false.
    if (!patternSelectorAvailable && LookUpPatternSelector()) {
        patternSelectorAvailable = true;
        Log::InfoFormat("[{0}] PatternSelector detected. Locked ad unit selectors will default to {1}.", NodeTag,
                        PatternSelectorTypeName);
    }
    InitializeTypes();
    // Repeated because InitializeTypes returns early on a node it has already filled, and the
    // switch may have changed since.
    lockSelectorsEnabled = enableSelectorLocking;
    if (!lockSelectorsEnabled || !patternSelectorAvailable) return;
    for (const auto& entry : adUnitConfigs) ApplyLock(entry.get());
    // After the lock, what can still be reported is a unit outside the three locked ones and the
    // two with their own default, whose record names another selector or none.
    for (const auto& entry : adUnitConfigs) {
        if (!entry || IsAppOpenOrMoreGames(entry->adUnitResultType) || IsSelectorLocked(entry->adUnitResultType))
            continue;
        if (entry->selectorType == PatternSelectorTypeName) continue;
        Log::WarningFormat("[{0}] Selector for {1} is set to '{2}'. PatternSelector is required; please switch to {3}.",
                           NodeTag, DisplayNameOf(*entry), entry->selectorType, PatternSelectorTypeName);
    }
}

void AdvertisementsConfigNode::OnDeserialization(const void*) {
    lockSelectorsEnabled = enableSelectorLocking;
    OnValidate();
}

}  // namespace Vantorin::Advertisements::Configuration
