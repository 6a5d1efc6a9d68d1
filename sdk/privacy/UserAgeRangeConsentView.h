#pragma once

#include "sdk/contracts/IConsentService.h"
#include "sdk/privacy/UserAgeRangeNativeProxyWrapper.h"

#include <memory>

namespace Vantorin::Privacy::UserAgeRange {

// The AgeCompliance consent: where the user is (from the consent-management platform's location),
// which configured age regulation applies there, and, under a regulation, whether the platform's age
// signal says the user has reached its age. At most one age check runs in the process; a Show while
// it runs fails at once. Main thread only.
class UserAgeRangeConsentView : public IConsentView, public std::enable_shared_from_this<UserAgeRangeConsentView> {
public:
    ConsentType SupportedConsentTypes() const override { return ConsentType::AgeCompliance; }
    // Only logged: this view decides child protection itself.
    void SetUserUnderChildProtection(bool isUnderChildProtection) override;
    ::Engine::Task<ConsentViewResult> Show() override;
    // Not supported: fails with a not-implemented error.
    ::Engine::Task<ConsentViewResult> ShowLegalConsentManagement() override;

    // An age check waits for the platform.
    static bool IsChecking();
    // For tests: no check waiting.
    static void ResetForTests();

private:
    static ::Engine::Task<ConsentViewResult> Check(std::shared_ptr<UserAgeRangeConsentView> self);
    UserAgeRangeNativeProxyWrapper& Wrapper();

    std::shared_ptr<UserAgeRangeNativeProxyWrapper> wrapper_;
};

}  // namespace Vantorin::Privacy::UserAgeRange
