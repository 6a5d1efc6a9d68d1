#pragma once

#include "sdk/contracts/IConsentService.h"
#include "sdk/foundation/core/CoreService.h"
#include "sdk/foundation/core/IFirebaseRemoteConfigService.h"
#include "sdk/privacy/IAttributionService.h"
#include "sdk/privacy/ITikTokAppEventsService.h"
#include "sdk/privacy/TikTokAppEventsConfigNode.h"

#include <memory>
#include <string>

namespace Vantorin::TikTokAppEvents {

// The platform-neutral part of TikTok's app events: takes the TikTok ids from remote config (or the
// node), configures TikTok's SDK, initialises it once the attribution provider is ready (its device id
// identifies the user) and the advertising-identifier consent is resolved, then follows TikTok's legal
// consent with the tracking switch. A failed initialisation is tried again at the next
// advertising-identifier change. Access tokens never reach a log line. Main thread; nothing throws out.
class TikTokAppEventsService : public CoreService, public virtual ITikTokAppEventsService {
public:
    static constexpr const char* UsercentricsServiceId = "Z0TcXjY0P";
    static constexpr const char* AndroidAppIdKey = "tiktok_app_id_android";
    static constexpr const char* AndroidAccessTokenKey = "tiktok_access_token_android";
    static constexpr const char* IosAppIdKey = "tiktok_app_id_apple";
    static constexpr const char* IosAccessTokenKey = "tiktok_access_token_apple";

    TikTokAppEventsService();
    ~TikTokAppEventsService() override;

    bool SdkInitialized() const override { return sdkInitialized_; }

protected:
    void InitializeService() override;
    void DeinitializeService() override;

    // The platform's part.
    virtual void CreateTikTokConfig(const TikTokConfigData& config) = 0;
    virtual void DisableTrack() = 0;
    virtual void Identify(const std::string& userIdentifier) = 0;
    virtual void InitializeSDKNative() = 0;
    virtual void Logout() = 0;
    virtual void StartTrack() = 0;
    // The name that leads the service's log lines.
    virtual std::string LogName() const = 0;

    // The platform reports the initialisation result through these, on the main thread.
    void OnSDKInitializationSucceeded();
    void OnSDKInitializationFailed(int errorCode, const std::string& errorMessage);

private:
    struct Life {
        TikTokAppEventsService* service;
    };

    void RemoteConfigFetchSucceededCallback(const Firebase::RemoteConfigValues& values);
    void RemoteConfigFetchFailedCallback();
    void TakeIdsFromConfigNode();
    void ConfigureAndStartSdk();
    void InitializeSdkWhenReady();
    void OnAttributionProviderStarted();
    bool IsIdfaConsentResolvable() const;
    void InitializeSDK();
    void SetLegalConsentStatus(Privacy::ConsentStatus status);
    void ActivateTracking();
    void DisableTracking();
    void OnConsentChanged(Privacy::ConsentType consentType);
    void OnConsentFailed(std::string error);
    void Unsubscribe();

    std::weak_ptr<Privacy::IConsentService> consentService;
    std::weak_ptr<Attribution::IAttributionService> attributionService;
    std::weak_ptr<Firebase::IFirebaseRemoteConfigService> firebaseRemoteConfigService;
    std::shared_ptr<TikTokAppEventsConfigNode> configNode;
    std::string androidAppId, iosAppId;
    std::string androidTikTokAppId, androidAccessToken, iosTikTokAppId, iosAccessToken;
    Privacy::ConsentStatus legalConsentStatus = Privacy::ConsentStatus::Unknown;
    std::string userId;
    bool sdkInitialized_ = false;
    bool initializing_ = false;
    bool waitingForAttribution_ = false;
    bool subscribedToConsent_ = false;
    std::shared_ptr<Life> life_;
};

}  // namespace Vantorin::TikTokAppEvents
