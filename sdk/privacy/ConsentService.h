#pragma once

#include "sdk/contracts/IConsentService.h"
#include "sdk/foundation/core/CoreService.h"
#include "sdk/foundation/core/ReflectionUtility.h"
#include "sdk/privacy/ConsentConfigNode.h"

#include <array>
#include <climits>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Vantorin::Privacy {

// The SDK's consent service. At initialisation it reads which view serves which consent types from
// the "consent" section, orders the views age compliance, legal, advertising identifier, and starts
// asking for the types marked to be asked automatically without waiting for the answers. Consents
// live in memory only, for the life of the process.
//
// Main thread only. Nothing serialises asks: each runs its own new view instances one after another
// and applies what they returned once all of them finished, so no event announces one view's answer
// before the whole ask is over. An ask holds the service weakly: one still waiting when the service is
// destroyed ends with an error result and applies nothing.
class ConsentService : public CoreService,
                       public virtual IConsentService,
                       public std::enable_shared_from_this<ConsentService> {
public:
    // The view of one or more consent types, as configured.
    struct ConsentViewInfo {
        Utility::Type consentViewType = nullptr;
        ConsentType consentType = ConsentType::None;

        // A new view; none when the class is no consent view or cannot be made.
        std::shared_ptr<IConsentView> CreateInstance() const;
        const std::string& ViewName() const;
    };

    // The order in which views run: a view's place is that of the first of these types it serves.
    static constexpr std::array<ConsentType, 3> ConsentPriority{ConsentType::AgeCompliance, ConsentType::Legal,
                                                                ConsentType::AdvertisingIdentifier};
    static int PriorityIndex(ConsentType consentTypes);

    ConsentService();

    ::Engine::Event<ConsentType>& ConsentChanged() override { return consentChanged_; }
    ::Engine::Event<ConsentType, std::string, ConsentStatus>& ConsentStatusChanged() override {
        return consentStatusChanged_;
    }
    ::Engine::Event<std::string>& AskForConsentFailed() override { return askForConsentFailed_; }

    std::vector<Consent> GetConsents(ConsentType consentType) const override;
    ConsentStatus GetConsentStatus(const std::string& serviceId) const override;
    bool DidAskForConsent(ConsentType consentTypes) const override;
    ::Engine::Task<ConsentViewResult> AskForConsentAsync(ConsentType consentTypes) override;
    ::Engine::Task<ConsentViewResult> OpenConsentManagementAsync() override;

    const std::vector<ConsentViewInfo>& ConsentViewInfos() const { return consentViewInfos; }
    ConsentType SupportedConsentTypes() const { return supportedConsentTypes; }

protected:
    void InitializeService() override;
    void DeinitializeService() override;

private:
    static ::Engine::Task<> AskForConsentAutomatically(std::weak_ptr<ConsentService> service, ConsentType consentTypes);
    static ::Engine::Task<ConsentViewResult> AskViews(std::weak_ptr<ConsentService> service,
                                                      std::vector<ConsentViewInfo> views, ConsentType consentTypes,
                                                      Consent ageComplianceRecord);
    static ::Engine::Task<ConsentViewResult> OpenManagement(std::weak_ptr<ConsentService> service,
                                                            ConsentViewInfo view);

    void CreateViewsInfos();
    // The types marked to be asked automatically; None when there are none.
    ConsentType AutomaticAskTypes() const;
    // Some entry names a view for exactly this type.
    bool IsConfigured(ConsentType consentType) const;
    void ApplyConsentChange(const std::vector<Consent>& appliedConsents);
    void MarkAsked(ConsentType consentTypes);

    std::vector<ConsentType> consentTypeValues;
    std::shared_ptr<ConsentConfigNode> configNode;
    std::map<std::string, Consent> consents;
    Consent ageComplianceConsent{ConsentType::AgeCompliance, ConsentStatus::Unknown};
    std::vector<ConsentViewInfo> consentViewInfos;
    ConsentType supportedConsentTypes = ConsentType::None;
    std::map<ConsentType, bool> didAskForConsent;
    ::Engine::Event<ConsentType> consentChanged_;
    ::Engine::Event<ConsentType, std::string, ConsentStatus> consentStatusChanged_;
    ::Engine::Event<std::string> askForConsentFailed_;
};

}  // namespace Vantorin::Privacy
