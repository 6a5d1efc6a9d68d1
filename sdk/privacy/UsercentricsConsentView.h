#pragma once

#include "platform/core/Task.h"
#include "sdk/contracts/IConsentService.h"
#include "sdk/privacy/UsercentricsNativeProxyWrapper.h"

#include <memory>
#include <optional>
#include <string>

namespace Vantorin::Privacy::Usercentrics {

// The Legal consents, from the consent-management platform: Show lets it show its first layer when
// it must ask and returns the decision for every service template; ShowLegalConsentManagement opens
// its second layer, where the user reviews them. Before showing, the platform's rule set follows the
// user's age compliance. One instance shows one layer at a time; a request keeps its view alive until
// the platform answers. Main thread only.
class UsercentricsConsentView : public IConsentView, public std::enable_shared_from_this<UsercentricsConsentView> {
public:
    ConsentType SupportedConsentTypes() const override { return ConsentType::Legal; }
    void SetUserUnderChildProtection(bool isUnderChildProtection) override;
    ::Engine::Task<ConsentViewResult> Show() override;
    ::Engine::Task<ConsentViewResult> ShowLegalConsentManagement() override;

    void ReinitializeConsent(const std::string& alternativeRuleSetId);
    bool UsingAlternativeRuleSet();
    void ResetRuleSet();

private:
    enum class Layer { First, Second };
    static ::Engine::Task<ConsentViewResult> ShowLayer(std::shared_ptr<UsercentricsConsentView> self, Layer layer);
    UsercentricsNativeProxyWrapper& Wrapper();

    std::shared_ptr<UsercentricsNativeProxyWrapper> wrapper_;
    // The answer being waited for; only the platform's side can complete it.
    std::optional<::Engine::Task<ConsentViewResult>> pendingRequest_;
};

// Where the user is, as the consent-management platform tells it: asked once per process, then the
// answer (a failure too) is kept. One request at a time; another while it waits fails at once.
// Main thread only.
class UsercentricsLocalization {
public:
    static ::Engine::Task<UsercentricsLocalizationResult> GetCountryAndRegion();
    // For tests: the answer forgotten, no request waiting, a new bridge next time.
    static void ResetForTests();

private:
    static ::Engine::Task<UsercentricsLocalizationResult> AwaitAnswer(
        ::Engine::Task<UsercentricsLocalizationResult> answer);
};

}  // namespace Vantorin::Privacy::Usercentrics
