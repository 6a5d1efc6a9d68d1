#pragma once

#include "sdk/contracts/IConsentService.h"

namespace Vantorin::Privacy {

// Turns the advertising identifier service's status into the AdvertisingIdentifier consent; a user
// under child protection is denied without asking.
class AdvertisingIdentifierConsentView : public IConsentView {
public:
    ConsentType SupportedConsentTypes() const override { return ConsentType::AdvertisingIdentifier; }
    bool SupportsConsentManagement() const { return false; }
    void SetUserUnderChildProtection(bool isUnderChildProtection) override {
        underChildProtection = isUnderChildProtection;
    }
    ::Engine::Task<ConsentViewResult> Show() override;
    // Not supported: fails with a not-implemented error.
    ::Engine::Task<ConsentViewResult> ShowLegalConsentManagement() override;

private:
    static ::Engine::Task<ConsentViewResult> AskService();

    bool underChildProtection = false;
};

}  // namespace Vantorin::Privacy
