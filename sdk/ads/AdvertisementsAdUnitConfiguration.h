#pragma once

#include <string>

namespace Vantorin::Advertisements::Configuration {

// Names of the selector classes, in the registry's notation for a generic class of one parameter.
// Configuration files name selectors this way, so these texts are part of the file format.
inline constexpr const char* PatternSelectorTypeName = "Vantorin.Advertisements.Selectors.PatternSelector`1";
inline constexpr const char* FirstReadySelectorTypeName = "Vantorin.Advertisements.Selectors.FirstReadySelector`1";
inline constexpr const char* CrossPromoFirstSelectorTypeName =
    "Vantorin.Advertisements.Selectors.CrossPromoFirstSelector`1";
inline constexpr const char* CrossPromoLastSelectorTypeName =
    "Vantorin.Advertisements.Selectors.CrossPromoLastSelector`1";

// One ad unit's settings in the ads configuration, found by the simple name of its result interface.
// JSON keys are the field names.
class AdvertisementsAdUnitConfiguration {
public:
    // Display name (the unit's AdUnitNameAttribute).
    std::string adUnitName;
    // Simple name of the unit's result interface, e.g. "IBannerAdResult": the lookup key.
    std::string adUnitResultType;
    // Full name of the generic selector class that chooses among the unit's providers.
    std::string selectorType = PatternSelectorTypeName;
    // Prepare when the controller starts.
    bool autoPrepare = true;
    // Prepare again after a show finished.
    bool autoPrepareOnFinished = true;
    // Retry a failed prepare with back-off.
    bool autoRetryOnPrepareFailed = true;

    bool AutoPrepareOnFinished() const { return autoPrepare || autoPrepareOnFinished; }
    bool AutoPrepareOnPrepareFailed() const { return autoRetryOnPrepareFailed; }
};

}  // namespace Vantorin::Advertisements::Configuration
