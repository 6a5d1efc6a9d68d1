#pragma once

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Ref.h"
#include "platform/core/Task.h"
#include "platform/services/AppsFlyer.h"
#include "sdk/contracts/IConsentService.h"
#include "sdk/foundation/metadata/ApplicationMetadata.h"
#include "sdk/privacy/AppsFlyerAdditionalDataController.h"
#include "sdk/privacy/AppsFlyerConfigNode.h"
#include "sdk/privacy/IFirebaseMessagingService.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace Vantorin::Attribution::AppsFlyer {

// The scene component through which the attribution plugin delivers its callbacks; it lives once per
// process on the object "AppsFlyerListener", kept across scene loads, beside the plugin's own component.
class AppsFlyerListener : public ::Engine::Component, public ::Engine::Services::IAppsFlyerConversionData {
public:
    ::Engine::Event<const std::string&> ConversionDataSuccess;
    ::Engine::Event<const std::string&> ConversionDataFail;
    ::Engine::Event<const std::string&> AppOpenAttribution;
    ::Engine::Event<const std::string&> AppOpenAttributionFailure;
    ::Engine::Event<const ::Engine::Services::DeepLinkEventsArgs&> DeepLinkReceived;

    void onConversionDataSuccess(const std::string& conversionData) override {
        ConversionDataSuccess.Raise(conversionData);
    }
    void onConversionDataFail(const std::string& error) override { ConversionDataFail.Raise(error); }
    void onAppOpenAttribution(const std::string& attributionData) override {
        AppOpenAttribution.Raise(attributionData);
    }
    void onAppOpenAttributionFailure(const std::string& error) override { AppOpenAttributionFailure.Raise(error); }
    void onDeepLinking(const std::string& response) {
        DeepLinkReceived.Raise(::Engine::Services::DeepLinkEventsArgs(response));
    }
    void OnDeepLinking(const ::Engine::Services::DeepLinkEventsArgs& args) { DeepLinkReceived.Raise(args); }
};

// Owns the attribution SDK's life inside the attribution service: initialises it with the customer user
// id, starts it once legal and advertising-identifier consent were asked and that status is known, hands
// over the additional data and the OneLink id just before the start, resolves the device id and tells
// that the provider is ready.
//
// The started flags, the device id and the listener live once per process and survive Deinitialize,
// so a controller made later in the same process carries on from them. Deinitialize moves to a new
// generation: a step still awaiting a plugin operation finishes that operation and then stops. Steps
// hold the controller weakly. Main thread. Make it with std::make_shared.
class AppsFlyerSdkLifecycleController : public std::enable_shared_from_this<AppsFlyerSdkLifecycleController> {
public:
    using TextCallback = std::function<void(const std::string&)>;
    using DeepLinkCallback = std::function<void(const ::Engine::Services::DeepLinkEventsArgs&)>;
    using AdditionalDataCallback = std::function<void(const AttributionParameters&)>;

    AppsFlyerSdkLifecycleController() = default;
    ~AppsFlyerSdkLifecycleController();
    AppsFlyerSdkLifecycleController(const AppsFlyerSdkLifecycleController&) = delete;
    AppsFlyerSdkLifecycleController& operator=(const AppsFlyerSdkLifecycleController&) = delete;

    void Initialize(std::shared_ptr<AppsFlyerConfigNode> node,
                    std::shared_ptr<AppsFlyerAdditionalDataController> additionalData,
                    TextCallback onConversionDataSuccess, TextCallback onConversionDataFail,
                    DeepLinkCallback onDeepLink, AdditionalDataCallback onSetAdditionalData,
                    std::function<void()> onSetUserInviteAttribution,
                    std::function<void()> onAttributionProviderStarted);
    // False when this controller's initialisation had already begun.
    bool InitializeSdk(std::optional<std::string> customerUserId, std::function<void()> onSdkInitialized);
    // Starts, resumes or skips the start; safe to call any number of times.
    void StartAttributionProvider();
    void Deinitialize();

    static bool IsAttributionProviderStarted();
    static bool IsStartingOrStarted();
    static AppsFlyerListener* Listener();
    static std::string UniqueDeviceId();

    // A fresh process, for tests: flags, device id and listener forgotten.
    static void ResetProcessStateForTests();

private:
    using Weak = std::weak_ptr<AppsFlyerSdkLifecycleController>;

    static ::Engine::Task<> InitializationSequence(Weak weak, int gen, std::optional<std::string> customerUserId,
                                                   std::function<void()> onSdkInitialized);
    static ::Engine::Task<> StartSequence(Weak weak, int gen, AttributionParameters additionalData);
    static ::Engine::Task<> CompleteAttributionProviderStart(Weak weak, int gen);
    static ::Engine::Task<> ResolveUniqueDeviceIdAndNotifyAsync(Weak weak, int gen);
    static ::Engine::Task<> UpdateUniqueDeviceId();
    static ::Engine::Task<> SetUninstallToken(std::string token);
    // The generation moved on, or the controller is gone.
    static bool Cancelled(const Weak& weak, int gen);

    bool HasRequiredConsents() const;
    void OnConsentChanged(Privacy::ConsentType consentType);
    void WaitForAppsFlyerNativeStart();
    void ContinueAfterAppsFlyerNativeStartFinished();
    void SetupUninstall();
    void Unsubscribe();

    std::shared_ptr<AppsFlyerConfigNode> configNode;
    std::shared_ptr<AppsFlyerAdditionalDataController> additionalDataController;
    std::weak_ptr<IApplicationMetadataService> applicationMetadataService;
    std::weak_ptr<Privacy::IConsentService> consentService;
    std::weak_ptr<Firebase::IFirebaseMessagingService> firebaseMessagingService;
    TextCallback conversionDataSuccessCallback, conversionDataFailCallback;
    DeepLinkCallback deepLinkCallback;
    AdditionalDataCallback setAdditionalDataCallback;
    std::function<void()> setUserInviteAttributionCallback;
    std::function<void()> attributionProviderStartedCallback;

    bool appsFlyerInitialized = false;
    int startupGeneration = 0;
    bool waitingForConsent = false;
    bool waitingForAppsFlyerNativeStart = false;

    ::Engine::Ref<AppsFlyerListener> subscribedListener_;
    ::Engine::EventToken conversionSuccessToken_ = 0, conversionFailToken_ = 0, deepLinkToken_ = 0;
    ::Engine::EventToken tokenReceivedToken_ = 0;
};

}  // namespace Vantorin::Attribution::AppsFlyer
