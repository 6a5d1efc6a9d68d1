#pragma once

#include "sdk/foundation/core/CoreService.h"
#include "sdk/privacy/AppsFlyerAdditionalDataController.h"
#include "sdk/privacy/AppsFlyerAttributionDataController.h"
#include "sdk/privacy/AppsFlyerConfigNode.h"
#include "sdk/privacy/AppsFlyerCustomerUserIdController.h"
#include "sdk/privacy/AppsFlyerSdkLifecycleController.h"
#include "sdk/privacy/IAttributionService.h"

#include <memory>
#include <optional>
#include <string>

namespace Vantorin::Attribution::AppsFlyer {

// The attribution service over the attribution plugin: a thin facade over its four controllers. It
// resolves the customer user id, initialises the SDK with it and starts the provider as soon as consent
// allows. Events, ad revenue and additional data go to the plugin at once (no state check); the caller
// never waits, and a failed plugin call is only logged. The provider's flags, device id and data live
// once per process (see the controllers). Main thread; nothing throws out of it.
class AppsFlyerService : public CoreService, public virtual IAttributionService {
public:
    AppsFlyerService();
    ~AppsFlyerService() override;

    ::Engine::Event<const AttributionData&>& ConversionDataReceived() override {
        return attributionDataController->ConversionDataReceived;
    }
    ::Engine::Event<const std::string&>& ConversionDataFailed() override {
        return attributionDataController->ConversionDataFailed;
    }
    ::Engine::Event<const AttributionData&>& DeepLinkDataReceived() override {
        return attributionDataController->DeepLinkDataReceived;
    }
    ::Engine::Event<const std::string&>& DeepLinkDataFailed() override {
        return attributionDataController->DeepLinkDataFailed;
    }
    ::Engine::Event<>& AttributionProviderStarted() override { return attributionProviderStarted_; }

    ConversionStatus ConversionDataStatus() const override {
        return AppsFlyerAttributionDataController::ConversionDataStatus();
    }
    bool IsAttributionProviderStarted() const override {
        return AppsFlyerSdkLifecycleController::IsAttributionProviderStarted();
    }
    std::string UniqueDeviceId() const override { return AppsFlyerSdkLifecycleController::UniqueDeviceId(); }
    std::shared_ptr<const AttributionData> ConversionData() const override {
        return AppsFlyerAttributionDataController::ConversionData();
    }
    DeepLinkStatus DeepLinkDataStatus() const override {
        return AppsFlyerAttributionDataController::DeepLinkDataStatus();
    }
    std::shared_ptr<const AttributionData> DeepLinkData() const override {
        return AppsFlyerAttributionDataController::DeepLinkData();
    }

    void StartAttributionProvider() override { sdkLifecycleController->StartAttributionProvider(); }
    void SetCustomUserId(const std::string& customUserId) override;
    void SendEvent(const std::string& eventName) override;
    void SendEvent(const std::string& eventName, const AttributionParameters& parameters) override;
    void LogAdRevenue(const std::string& monetizationNetwork, AdRevenueMediation mediation, double revenue,
                      const std::string& revenueCurrency, const AttributionParameters& revenueParameters) override;
    void SetAdditionalData(const AttributionParameters& additionalData) override;
    void SetUserInviteAttribution();

    // The customer user id resolved so far; none until one was.
    const std::optional<std::string>& CustomerUserId() const { return customerUserId; }

    // A fresh process for tests: the provider's flags, device id, listener and data forgotten.
    static void ResetProcessStateForTests();

protected:
    void InitializeService() override;
    void DeinitializeService() override;

private:
    // What the controllers' callbacks reach: emptied when the service goes.
    struct Life {
        AppsFlyerService* service;
    };

    void CompleteAppsFlyerInitializationWithCustomerUserId(const std::optional<std::string>& resolvedCustomerUserId);
    void OnAppsFlyerSdkInitialized();
    void OnAttributionProviderStarted();
    void SendEventWith(const std::string& eventName, std::optional<AttributionParameters> parameters);
    static ::Engine::Task<> SendEventAsync(std::string eventName, std::optional<AttributionParameters> parameters);
    static ::Engine::Task<> LogAdRevenueAsync(::Engine::Services::AFAdRevenueData data,
                                              AttributionParameters parameters);
    static ::Engine::Task<> SetAdditionalDataAsync(AttributionParameters additionalData);
    static ::Engine::Task<> SetAppInviteOneLinkAsync(std::string oneLinkId);

    std::optional<std::string> customerUserId;
    std::shared_ptr<AppsFlyerAdditionalDataController> additionalDataController;
    std::shared_ptr<AppsFlyerAttributionDataController> attributionDataController;
    std::shared_ptr<AppsFlyerCustomerUserIdController> customerUserIdController;
    std::shared_ptr<AppsFlyerSdkLifecycleController> sdkLifecycleController;
    std::shared_ptr<AppsFlyerConfigNode> configNode;
    ::Engine::Event<> attributionProviderStarted_;
    std::shared_ptr<Life> life_;
};

}  // namespace Vantorin::Attribution::AppsFlyer
