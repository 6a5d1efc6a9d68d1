#pragma once

#include "platform/runtime/TypeRegistry.h"
#include "sdk/ads/AdTypeNames.h"
#include "sdk/ads/AdvertisementsAdUnitConfiguration.h"
#include "sdk/foundation/config/ConfigNode.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Vantorin::Advertisements::Configuration {

// The ads service's configuration, section "AdvertisementsConfigNode": one record per ad unit, the
// prepare and show time-outs, the banner refresh period, the mediation provider source and a few
// switches. It keeps the selector settings consistent: every unit gets a record with its default
// selector, old selector names are rewritten, and the banner, interstitial and rewarded units are
// locked to the pattern selector.
//
// Whether the pattern selector exists and whether locking is on are process-wide, so they survive a
// configuration patch replacing the node. A loaded node repairs its records at once; a node made
// without data has none until InitializeTypes runs (the ads service runs it when it finds the list
// empty). Main thread only.
class AdvertisementsConfigNode : public ::Vantorin::ConfigNode {
public:
    using Type = const ::Engine::TypeInfo*;
    static constexpr const char* ConfigKey = "AdvertisementsConfigNode";

    // JSON keys are the field names.
    std::vector<std::shared_ptr<AdvertisementsAdUnitConfiguration>> adUnitConfigs;
    // Pause between two banner selections.
    std::int32_t bannerRefreshTimeMs = 25000;
    // How long one provider's prepare may take.
    std::int32_t timeoutPrepareAfterMs = 10000;
    // How long a show waits for a prepare.
    std::int32_t timeoutShowPrepareAfterMs = 1500;
    // Use test providers on a device.
    bool useDummyProvidersOnDevice = false;
    // Full name of the IMediationProviderSource in use; blank: none named, every mediation provider loads.
    std::string mediationProviderSource;
    // Lock the banner, interstitial and rewarded units to the pattern selector.
    bool enableSelectorLocking = true;
    // Hide banners while the application has no focus.
    bool destroyBannersOnFocusLost = false;
    // Verbose state-change logs of providers and controllers.
    bool debugProviderStateChanges = false;

    std::string Key() const override { return ConfigKey; }
    void OnDeserialization(const void* sender) override;
    // The checks run when the node is loaded: fills and repairs the records, applies the lock and warns
    // about units that bypass the pattern selector.
    void OnValidate();

    // The record of the unit of result interface T; a new default record (not added) when there is none.
    template <class T>
    std::shared_ptr<AdvertisementsAdUnitConfiguration> GetConfigForAdUnit() const {
        return GetConfigForAdUnit(ResultTypeName<T>());
    }
    std::shared_ptr<AdvertisementsAdUnitConfiguration> GetConfigForAdUnit(std::string_view resultTypeName) const;

    // The generic definition of the unit's selector. Throws std::runtime_error when the unit has no
    // record or its record names no selector (a misconfiguration that stops the ads service); a name
    // that resolves to nothing falls back to the unit's default selector, then to the pattern selector,
    // and gives null when neither exists.
    template <class T>
    Type GetSelectorTypeForAdUnit() const {
        return GetSelectorTypeForAdUnit(TypeOf<T>());
    }
    Type GetSelectorTypeForAdUnit(Type resultType) const;

    // `mediationProviderSource` is neither empty nor white space.
    bool HasExplicitMediationProviderSource() const;
    // The configured source class; null when none is set or it cannot be used (logged).
    Type GetMediationProviderSourceType() const;
    // The provider class the configured source offers for the unit; null when there is none (logged).
    Type GetMediationProviderTypeForAdUnit(Type resultType) const;

    // The unit is one of the three locked ones, the pattern selector exists and locking is on.
    static bool IsSelectorLocked(std::string_view adUnitResultType);
    // The default selector name of a unit, by its result interface's simple name.
    static std::string DefaultSelectorFor(std::string_view adUnitResultType);

    // Fills a record for every ad unit of the build and repairs the existing ones; once per node.
    void InitializeTypes();

    // The type of that full name; null when none is registered.
    static Type FindType(std::string_view typeName);
    // Where FindType looks: the engine's type registry unless replaced. Tests narrow it to build without
    // a module. Returns the previous finder; an empty one restores the registry.
    using TypeFinder = std::function<Type(std::string_view fullName)>;
    static TypeFinder ReplaceTypeFinder(TypeFinder finder);

private:
    AdvertisementsAdUnitConfiguration* FindEntry(std::string_view resultTypeName) const;
    // Forces the pattern selector on a locked unit that names another one.
    static void ApplyLock(AdvertisementsAdUnitConfiguration* entry);
    static bool LookUpPatternSelector();

    bool initializeTypesRun = false;
};

}  // namespace Vantorin::Advertisements::Configuration
