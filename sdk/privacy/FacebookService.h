#pragma once

#include "sdk/contracts/IConsentService.h"
#include "sdk/contracts/TesterGui.h"
#include "sdk/foundation/core/CoreService.h"
#include "sdk/privacy/FacebookConfigNode.h"
#include "sdk/privacy/IFacebookService.h"

#include <deque>
#include <memory>
#include <optional>
#include <string>

namespace Vantorin::Facebook {

// An app event logged before the SDK was ready.
struct FbEvent {
    std::string eventName;
    std::optional<EventParameters> parameters;
    std::optional<float> eventValue;
};

// Facebook's SDK as a core service. It initialises the SDK by itself once the advertising-identifier
// consent is known (when configured to), forwards the Facebook template's legal consent and the
// advertising-identifier consent to it, and sends the queued app events right after initialisation.
// An argument or not-supported failure of the SDK's start is final; any other failure allows another
// try. Nothing throws out of the service. Main thread.
class FacebookService : public CoreService, public virtual IFacebookService {
public:
    static constexpr const char* UsercentricsServiceId = "ocv9HNX_g";
    static constexpr const char* NotInitializedText =
        "Facebook is not Initialized, check if method is not invoked too fast and if configuration is correct.";

    FacebookService();
    ~FacebookService() override;

    ::Engine::Event<>& SdkInitialized() override { return sdkInitialized_; }
    ::Engine::Event<>& ViewWillShow() override { return viewWillShow_; }
    ::Engine::Event<>& ViewClosed() override { return viewClosed_; }

    bool IsSdkInitialized() const override;
    bool IsLoggedIn() const override;
    void InitializeSdk() override;

    void FacebookLogin(const std::vector<std::string>& permissions,
                       std::function<void(const ILoginResult&)> callback) override;
    void FacebookLogin(const std::vector<std::string>& permissions, bool readPermission,
                       std::function<void(const ILoginResult&)> callback) override;
    void FacebookLogout() override;

    void LogEvent(const std::string& logEventName) override;
    void LogEvent(const std::string& logEventName, std::optional<float> valueToSum,
                  const std::optional<EventParameters>& parameters) override;
    void LogLevelEvent(int level) override;
    void LogCompletedTutorial(const std::string& contentId, bool success) override;
    void LogSpentCreditsEvent(const std::string& contentId, const std::string& contentType, float totalValue) override;

    void GraphApiCall(const std::string& query, Plugins::Social::HttpMethod httpMethod,
                      std::function<void(const IGraphApiResult&)> callback) override;
    void GraphApiCall(const std::string& query, Plugins::Social::HttpMethod httpMethod,
                      const ::Engine::Net::WebForm& formData,
                      std::function<void(const IGraphApiResult&)> callback) override;
    void GraphApiCall(const std::string& query, Plugins::Social::HttpMethod httpMethod,
                      const std::map<std::string, std::string>& formData,
                      std::function<void(const IGraphApiResult&)> callback) override;
    void ShareLink(const std::string& link, std::function<void(const IShareResult&)> callback) override;
    void Invite(const std::string& message, std::function<void(const IInviteResult&)> callback) override;

protected:
    void InitializeService() override;
    void DeinitializeService() override;

private:
    // What Facebook's callbacks reach: emptied when the service goes, so a late callback does nothing.
    struct Life {
        FacebookService* service;
    };

    bool HasAdvertisingIdConsents() const;
    Privacy::ConsentStatus AdvertisingIdStatus() const;
    void OnInitComplete();
    void OnHideEngine(bool isEngineHidden);
    void SetConsents();
    void SetLegalConsent();
    void SetAdvertisingIdConsent();
    void ConsentChanged(Privacy::ConsentType consentType);
    void ConsentFailed(std::string error);
    // Sends the event now, or queues it with the warning of the operation.
    void SendOrQueue(const char* operation, FbEvent event);
    // False, with the warning of the operation, before the SDK is initialised.
    bool CheckInitialized(const char* operation) const;
    void Unsubscribe();

    std::shared_ptr<FacebookConfigNode> configNode;
    bool initStarted = false;
    std::deque<FbEvent> eventsQueue;
    std::weak_ptr<Privacy::IConsentService> consentService;
    std::shared_ptr<Life> life_;
    ::Engine::Event<> sdkInitialized_, viewWillShow_, viewClosed_;
};

// The tester panel "Facebook": initialisation, login and a test event.
class FacebookFoldout : public TesterGUI::ITesterGUIFoldout {
public:
    std::string Name() const override { return "Facebook"; }
    void FillContent(TesterGUI::IElementFactory& factory) override;
};

}  // namespace Vantorin::Facebook
