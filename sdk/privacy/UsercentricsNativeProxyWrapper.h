#pragma once

#include "sdk/contracts/IConsentService.h"

#include <functional>
#include <memory>
#include <string>

namespace Vantorin::Privacy::Usercentrics {

// Where the consent-management platform says the user is; an error instead of the codes when it
// could not tell.
struct UsercentricsLocalizationResult {
    std::string countryCode;
    std::string regionCode;
    std::string error;

    UsercentricsLocalizationResult(std::string countryCode, std::string regionCode)
        : countryCode(std::move(countryCode)), regionCode(std::move(regionCode)) {}
    explicit UsercentricsLocalizationResult(std::string error) : error(std::move(error)) {}
    bool HasError() const { return !error.empty(); }
};

// The bridge to the consent-management platform. Callbacks are called on the main thread, once for
// each answer of the platform.
class UsercentricsNativeProxyWrapper {
public:
    using ConsentCallback = std::function<void(ConsentViewResult)>;
    using LocalizationCallback = std::function<void(UsercentricsLocalizationResult)>;

    virtual ~UsercentricsNativeProxyWrapper() = default;

    virtual void ShowFirstLayerIfNeeded(ConsentCallback callback) = 0;
    virtual void ShowSecondLayer(ConsentCallback callback) = 0;
    virtual void ReinitializeConsent(const std::string& alternativeRuleSetId) = 0;
    virtual bool UsingAlternativeRuleSet() = 0;
    virtual void ResetRuleSet() = 0;
    virtual void CheckCountryAndRegion(LocalizationCallback callback) = 0;

    // A new instance of the first registered implementation; throws when there is none.
    static std::shared_ptr<UsercentricsNativeProxyWrapper> Create();
};

}  // namespace Vantorin::Privacy::Usercentrics
