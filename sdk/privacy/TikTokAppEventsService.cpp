/*
 * Gathers TikTok's ids from remote config, or from the config node when the fetch fails or no such
 * service exists, and hands them to the platform part before initialisation is attempted.
 * Initialisation then waits for two gates: a started attribution provider and an
 * advertising-identifier status other than Unknown. The event of one gate also checks the other,
 * so their order does not matter. Once the platform reports success, the legal consent status
 * switches tracking on or off, and later legal changes switch it again. The boolean members keep
 * repeated events from starting or subscribing twice.
 */
#include "sdk/privacy/TikTokAppEventsService.h"

#include "sdk/foundation/core/Core.h"
#include "sdk/foundation/logging/Log.h"
#include "sdk/privacy/PrivacyConfig.h"

namespace Vantorin::TikTokAppEvents {

using Privacy::ConsentStatus;
using Privacy::ConsentType;

// The enumerator's numeric value is the index into this table, so the order of the names must
// match the order of the enumeration.
const char* ToString(TikTokStandardEventName eventName) {
    static const char* const names[] = {"ACHIEVE_LEVEL",
                                        "ADD_PAYMENT_INFO",
                                        "COMPLETE_TUTORIAL",
                                        "CREATE_GROUP",
                                        "CREATE_ROLE",
                                        "GENERATE_LEAD",
                                        "IN_APP_AD_CLICK",
                                        "IN_APP_AD_IMPR",
                                        "INSTALL_APP",
                                        "JOIN_GROUP",
                                        "LAUNCH_APP",
                                        "LOGIN",
                                        "RATE",
                                        "REGISTRATION",
                                        "SEARCH",
                                        "SPEND_CREDITS",
                                        "START_TRIAL",
                                        "SUBSCRIBE",
                                        "IMPRESSION_LEVEL_AD_REVENUE",
                                        "UNLOCK_ACHIEVEMENT"};
    // A negative value would turn into a huge index here, so the single upper-bound test covers
    // both ends. Index 0 gives ACHIEVE_LEVEL, 19 gives UNLOCK_ACHIEVEMENT and 20 gives UNKNOWN.
    const auto index = static_cast<std::size_t>(eventName);
    return index < std::size(names) ? names[index] : "UNKNOWN";
}

// Remote config callbacks hold this token weakly instead of a bare pointer to the service, so an
// answer that comes after destruction can be recognised and dropped.
TikTokAppEventsService::TikTokAppEventsService() : life_(std::make_shared<Life>(Life{this})) {}

TikTokAppEventsService::~TikTokAppEventsService() {
    // Cleared first, so a callback that has already locked the token finds null. The event
    // handlers are bound to `this` without a token, which is why they have to be removed as well.
    life_->service = nullptr;
    Unsubscribe();
}

// ---- configuration ----

void TikTokAppEventsService::InitializeService() {
    // The services are kept as weak pointers: each use locks them again and treats a vanished
    // service as absent.
    consentService = Core::GetService<Privacy::IConsentService>();
    attributionService = Core::GetService<Attribution::IAttributionService>();
    const auto remoteConfig = Core::GetService<Firebase::IFirebaseRemoteConfigService>();
    firebaseRemoteConfigService = remoteConfig;
    configNode = Privacy::ReadConfigNode<TikTokAppEventsConfigNode>(TikTokAppEventsConfigNode::ConfigKey);
    // The store ids come from the node alone; remote config has keys only for the TikTok ids and
    // the access tokens.
    androidAppId = configNode->androidAppId;
    iosAppId = configNode->iosAppId;

    // Without remote config there is nothing to wait for, so the configuration and the first
    // initialisation attempt happen inside this call.
    if (!remoteConfig) {
        TakeIdsFromConfigNode();
        ConfigureAndStartSdk();
        return;
    }
    const std::weak_ptr<Life> weak = life_;
    remoteConfig->FetchRemoteConfig(
        [weak](const Firebase::RemoteConfigValues& values) {
            // `held` keeps the token itself alive during the callback, while the second test tells
            // whether the service still exists.
            if (const auto held = weak.lock(); held && held->service)
                held->service->RemoteConfigFetchSucceededCallback(values);
        },
        [weak] {
            if (const auto held = weak.lock(); held && held->service) held->service->RemoteConfigFetchFailedCallback();
        });
}

// Chooses the source field by field, so one usable remote value does not force the others to be
// remote too. It reads `configNode`, which InitializeService fills before it starts the fetch.
void TikTokAppEventsService::RemoteConfigFetchSucceededCallback(const Firebase::RemoteConfigValues& values) {
    const std::string name = LogName();
    Log::InfoFormat("{0} :: {1}", name, "RemoteConfigFetchSucceededCallback");
    // A missing key and a key with an empty value both come out as an empty string, and so lead to
    // the same fallback.
    const auto valueOf = [&values](const char* key) {
        const auto found = values.find(key);
        return found == values.end() ? std::string() : found->second;
    };
    // Ties a member to its remote key, its remote value and its fallback in the node. The log
    // lines use only the two names, never the values, because some of them are access tokens.
    struct Field {
        std::string* target;
        const char* fieldName;
        const char* key;
        std::string remote;
        const std::string* fromNode;
    };
    Field fields[] = {
        {&androidTikTokAppId, "androidTikTokAppId", AndroidAppIdKey, valueOf(AndroidAppIdKey),
         &configNode->androidTiktokAppId},
        {&androidAccessToken, "androidAccessToken", AndroidAccessTokenKey, valueOf(AndroidAccessTokenKey),
         &configNode->androidAccessToken},
        {&iosTikTokAppId, "iosTikTokAppId", IosAppIdKey, valueOf(IosAppIdKey), &configNode->iosTiktokAppId},
        {&iosAccessToken, "iosAccessToken", IosAccessTokenKey, valueOf(IosAccessTokenKey), &configNode->iosAccessToken},
    };
    // Stays true only if all the remote values are empty; that case gets one warning and the plain
    // node path instead of a message about each missing key.
    bool allEmpty = true;
    for (const auto& field : fields) allEmpty = allEmpty && field.remote.empty();
    if (allEmpty) {
        Log::WarningFormat("{0} :: All TikTok remote config values are null or empty. Using values from Config Node.",
                           name);
        TakeIdsFromConfigNode();
    } else {
        // If only tiktok_app_id_android has a value, androidTikTokAppId takes it and the other
        // three members are copied from the node.
        for (auto& field : fields) {
            if (!field.remote.empty()) {
                *field.target = field.remote;
                Log::InfoFormat("{0} :: {1} taken from Remote Config under key '{2}'.", name, field.fieldName,
                                field.key);
            } else {
                *field.target = *field.fromNode;
                Log::InfoFormat("{0} :: {1} missing in Remote Config under key '{2}'. Using value from Config Node.",
                                name, field.fieldName, field.key);
            }
        }
    }
    ConfigureAndStartSdk();
}

// A failed fetch does not stop the start; it goes on with the node's ids, as it does without
// remote config.
void TikTokAppEventsService::RemoteConfigFetchFailedCallback() {
    Log::WarningFormat("{0} :: Failed to fetch Firebase Remote Config. Using values from Config Node.", LogName());
    TakeIdsFromConfigNode();
    ConfigureAndStartSdk();
}

void TikTokAppEventsService::TakeIdsFromConfigNode() {
    const std::string name = LogName();
    androidTikTokAppId = configNode->androidTiktokAppId;
    androidAccessToken = configNode->androidAccessToken;
    iosTikTokAppId = configNode->iosTiktokAppId;
    iosAccessToken = configNode->iosAccessToken;
    // Lists the names of the members, not their contents, so that no token is logged.
    for (const char* field : {"androidTikTokAppId", "androidAccessToken", "iosTikTokAppId", "iosAccessToken"})
        Log::InfoFormat("{0} :: {1} taken from Config Node.", name, field);
}

// The common end of the three configuration paths. The platform configuration must be created
// first, because the next call may go straight on to the native initialisation.
void TikTokAppEventsService::ConfigureAndStartSdk() {
    CreateTikTokConfig(TikTokConfigData{androidAppId, androidAccessToken, androidTikTokAppId, iosAppId, iosAccessToken,
                                        iosTikTokAppId, configNode->enableDebugMode});
    InitializeSdkWhenReady();
    // Subscribing comes after the first attempt, which reads the current consent itself. The flag
    // keeps a repeated run from adding the handlers a second time.
    if (const auto consent = consentService.lock(); consent && !subscribedToConsent_) {
        consent->AskForConsentFailed().Add(this, &TikTokAppEventsService::OnConsentFailed);
        consent->ConsentChanged().Add(this, &TikTokAppEventsService::OnConsentChanged);
        subscribedToConsent_ = true;
    }
}

// ---- initialisation ----

void TikTokAppEventsService::InitializeSdkWhenReady() {
    // Checks the attribution gate first, then consent. If the provider has not started, the
    // attempt ends here and OnAttributionProviderStarted takes it up again.
    const auto attribution = attributionService.lock();
    if (!attribution || !attribution->IsAttributionProviderStarted()) {
        Log::InfoFormat("{0} :: Waiting for attribution provider to start before initializing SDK.", LogName());
        // With no attribution service there is no event to wait for, so no handler is added. The
        // flag prevents a second subscription while one is pending.
        if (attribution && !waitingForAttribution_) {
            attribution->AttributionProviderStarted().Add(this, &TikTokAppEventsService::OnAttributionProviderStarted);
            waitingForAttribution_ = true;
        }
        return;
    }
    // Stored before initialisation, because the success handler leaves the tracking switch alone
    // when the id is empty.
    userId = attribution->UniqueDeviceId();
    if (!sdkInitialized_ && IsIdfaConsentResolvable()) InitializeSDK();
}

void TikTokAppEventsService::OnAttributionProviderStarted() {
    Log::InfoFormat("{0} :: {1}", LogName(), "OnAttributionProviderStarted");
    if (const auto attribution = attributionService.lock()) {
        // The handler is needed for one start only, so it removes itself before going on.
        attribution->AttributionProviderStarted().Remove(this, &TikTokAppEventsService::OnAttributionProviderStarted);
        waitingForAttribution_ = false;
        userId = attribution->UniqueDeviceId();
    }
    // If the consent is still Unknown, nothing is started here; OnConsentChanged makes the next
    // attempt once the status is resolved.
    if (!sdkInitialized_ && IsIdfaConsentResolvable()) InitializeSDK();
}

// Resolved means decided, not granted: a Denied status returns true as well, and initialisation
// goes ahead.
bool TikTokAppEventsService::IsIdfaConsentResolvable() const {
    const std::string name = LogName();
    const auto consent = consentService.lock();
    const auto records =
        consent ? consent->GetConsents(ConsentType::AdvertisingIdentifier) : std::vector<Privacy::Consent>{};
    // Only the first record counts. A missing consent service or an empty list is treated as
    // Unknown, which keeps initialisation waiting.
    const ConsentStatus status = records.empty() ? ConsentStatus::Unknown : records.front().Status();
    if (status == ConsentStatus::Unknown) {
        Log::InfoFormat("{0} :: {1} :: {2}", name, "IsIdfaConsentResolvable",
                        "Advertising ID consent status is Unknown. Waiting for user consent to be resolved before "
                        "initializing TikTok SDK.");
        return false;
    }
    // Unavailable is logged as a warning but does not block, since waiting for a user's answer
    // would not resolve it.
    if (status == ConsentStatus::Unavailable)
        Log::WarningFormat("{0} :: {1} :: {2}", name, "IsIdfaConsentResolvable",
                           "Advertising ID consent is Unavailable. Check Consent Service configuration. TikTok SDK "
                           "requires Advertising ID "
                           "consent to work properly.");
    Log::InfoFormat("{0} :: {1} :: IDFA Consent Status: {2}", name, "IsIdfaConsentResolvable",
                    Privacy::ToString(status));
    return true;
}

// The last guard before the platform call. Callers test only `sdkInitialized_`, so a start that is
// still pending is caught here.
void TikTokAppEventsService::InitializeSDK() {
    if (sdkInitialized_) {
        Log::InfoFormat("{0} :: {1}", LogName(), "SDK already initialized. Skipping initialization.");
        return;
    }
    // A second start while the first answer is pending would initialise TikTok's SDK twice.
    if (initializing_) {
        Log::InfoFormat("{0} :: {1}", LogName(), "SDK initialization already in progress. Skipping initialization.");
        return;
    }
    // Set before the native call, so that a result reported during that call clears the flag and
    // is not overwritten afterwards.
    initializing_ = true;
    InitializeSDKNative();
}

// Marks the SDK as ready before applying consent, because both tracking methods refuse to act
// while `sdkInitialized_` is false.
void TikTokAppEventsService::OnSDKInitializationSucceeded() {
    const std::string name = LogName();
    Log::InfoFormat("{0}::SDKInitializationSucceeded", name);
    initializing_ = false;
    sdkInitialized_ = true;
    if (userId.empty()) {
        Log::ErrorFormat("{0} :: {1}", name, "User identifier is null or empty.");
        return;
    }
    const auto consent = consentService.lock();
    // Reads the status afresh, which picks up legal changes that arrived before the SDK was ready.
    // The stored value is what OnConsentChanged later compares against; without a consent service
    // it is Unknown, which disables tracking.
    legalConsentStatus = consent ? consent->GetConsentStatus(UsercentricsServiceId) : ConsentStatus::Unknown;
    Log::InfoFormat("{0} :: Consent status for service id: '{1}' is: {2}", name, UsercentricsServiceId,
                    Privacy::ToString(legalConsentStatus));
    SetLegalConsentStatus(legalConsentStatus);
}

void TikTokAppEventsService::OnSDKInitializationFailed(int errorCode, const std::string& errorMessage) {
    const std::string name = LogName();
    Log::ErrorFormat("{0}::SDKInitializationFailed: errorCode={1}, errorMessage={2}", name, errorCode, errorMessage);
    // Clearing this flag is what lets a later attempt past the guard in InitializeSDK.
    initializing_ = false;
    sdkInitialized_ = false;
    Log::ErrorFormat("{0} :: {1} :: {2}", name, errorCode, errorMessage);
}

// ---- tracking switch ----

void TikTokAppEventsService::SetLegalConsentStatus(ConsentStatus status) {
    Log::InfoFormat("{0} :: {1} :: {2}", LogName(), "SetLegalConsentStatus", Privacy::ToString(status));
    // Only Granted switches tracking on; Denied, Unknown and Unavailable all switch it off.
    if (status == ConsentStatus::Granted)
        ActivateTracking();
    else
        DisableTracking();
}

void TikTokAppEventsService::ActivateTracking() {
    const std::string name = LogName();
    if (!sdkInitialized_) {
        Log::ErrorFormat("{0} :: {1} {2}", name, "TikTok App Events SDK is not initialized.", "Can't start tracking.");
        return;
    }
    Log::InfoFormat("{0} :: {1}", name, "ActivateTracking");
    // Tracking starts before the user is identified. With an empty id it stays on and only the
    // identification is left out.
    StartTrack();
    if (userId.empty()) {
        Log::ErrorFormat("{0} :: {1}", name, "User identifier is null or empty.");
        return;
    }
    Log::InfoFormat("{0} :: Identifying user", name);
    Identify(userId);
}

// Before initialisation this only logs an error; the success handler applies the current consent
// status once the SDK is ready.
void TikTokAppEventsService::DisableTracking() {
    const std::string name = LogName();
    if (!sdkInitialized_) {
        Log::ErrorFormat("{0} :: {1} {2}", name, "TikTok App Events SDK is not initialized.",
                         "Can't disable tracking.");
        return;
    }
    Log::InfoFormat("{0} :: {1}", name, "DisableTracking");
    DisableTrack();
}

// ---- consent ----

void TikTokAppEventsService::OnConsentChanged(ConsentType consentType) {
    if (consentType == ConsentType::AdvertisingIdentifier) {
        // Once the SDK is initialised, changes to this consent have no further effect here.
        if (sdkInitialized_ || !IsIdfaConsentResolvable()) return;
        const auto attribution = attributionService.lock();
        // A provider that has not started yet will trigger the attempt through its own event, so
        // nothing is lost by returning.
        if (!attribution || !attribution->IsAttributionProviderStarted()) return;
        Log::InfoFormat(
            "{0} :: {1} :: consentType = {2} :: {3} and IsAttributionProviderStarted is true :: Will initialize SDK.",
            LogName(), "OnConsentChanged", Privacy::ToString(consentType), "IsIdfaConsentResolvable");
        InitializeSDK();
        return;
    }
    if (consentType == ConsentType::Legal) {
        const auto consent = consentService.lock();
        const ConsentStatus status =
            consent ? consent->GetConsentStatus(UsercentricsServiceId) : ConsentStatus::Unknown;
        // Consent events may repeat an unchanged status; comparing avoids switching tracking
        // again. From Unknown to Granted calls ActivateTracking once, and a second Granted event
        // ends here.
        if (status == legalConsentStatus) return;
        legalConsentStatus = status;
        SetLegalConsentStatus(status);
    }
}

// A failed consent request is only logged. The stored status and the tracking switch stay as they
// were.
void TikTokAppEventsService::OnConsentFailed(std::string error) {
    Log::ErrorFormat("{0} :: {1} :: {2}", LogName(), "OnConsentFailed", error);
}

// ---- teardown ----

void TikTokAppEventsService::DeinitializeService() {
    // Logging out makes sense only for an initialised SDK. It comes before the handlers are
    // removed.
    if (sdkInitialized_) Logout();
    Unsubscribe();
}

// Runs from deinitialisation and again from the destructor. It must not call LogName or another
// pure virtual method, because the derived part is already gone when the destructor runs.
// Resetting the flags allows a later start to subscribe again.
void TikTokAppEventsService::Unsubscribe() {
    if (const auto consent = consentService.lock()) {
        consent->AskForConsentFailed().Remove(this, &TikTokAppEventsService::OnConsentFailed);
        consent->ConsentChanged().Remove(this, &TikTokAppEventsService::OnConsentChanged);
    }
    subscribedToConsent_ = false;
    if (const auto attribution = attributionService.lock())
        attribution->AttributionProviderStarted().Remove(this, &TikTokAppEventsService::OnAttributionProviderStarted);
    waitingForAttribution_ = false;
}

}  // namespace Vantorin::TikTokAppEvents
