/*
 * Holds back the start of MAX until consent, attribution and media source are settled. Each gate
 * either passes at once or subscribes to a service event; each then sets its flag in the shared
 * state and checks the others, so whichever is settled last calls Start. The consent gate has two
 * stages, the advertising identifier first and the legal decision after it. Since all gates may
 * pass inside EnsureInitialization, the key, the callback and the SDK subscription are set up
 * before any gate is opened.
 */
#include "sdk/ads/AlmaxInitializer.h"

#include "platform/android/AndroidBridge.h"
#include "platform/services/MaxSdk.h"
#include "sdk/ads/AlmaxConfigNode.h"
#include "sdk/contracts/IConsentService.h"
#include "sdk/foundation/core/Core.h"
#include "sdk/foundation/logging/Log.h"
#include "sdk/privacy/IAttributionService.h"

#include <any>
#include <memory>
#include <utility>
#include <vector>

namespace Vantorin::Advertisements::AppLovinMAX {

using ::Engine::Services::MaxSdk;
using Attribution::AttributionData;
using Attribution::IAttributionService;
using Privacy::ConsentStatus;
using Privacy::ConsentType;
using Privacy::IConsentService;

// ---- process-wide state ----

namespace {

constexpr const char* Tag = "[AlmaxInitializer]";

struct InitializerState {
    std::optional<std::string> mediaSource;
    // The three gate flags mean "settled", not "positive": a refusal, a missing attribution
    // service or an organic install sets them too.
    bool consentKnown = false;
    bool attributionKnown = false;
    // Raised when the start is requested and again when MAX reports it, so it does not prove that
    // MAX has finished starting.
    bool initializationComplete = false;
    // Set by the first request and cleared only by ResetForTests, so the setup in
    // EnsureInitialization runs once.
    bool initializaitonInProgress = false;
    bool mediaSourceDetected = false;
    std::vector<std::function<void()>> deferredInitializationCallback;
    // Kept after its first call, because Start and OnSdkInitialized both run it.
    std::function<void()> firstCallback;
    // The services the gates listen to; held weakly, so a test's or a deinitialised core's services
    // are not kept alive by a start that never finished.
    std::weak_ptr<IConsentService> consentService;
    std::weak_ptr<IAttributionService> attributionService;
    ::Engine::EventToken sdkInitializedToken{};
    ::Engine::EventToken advertisingIdToken{};
    ::Engine::EventToken legalChangedToken{};
    ::Engine::EventToken askFailedToken{};
    ::Engine::EventToken providerStartedToken{};
    ::Engine::EventToken conversionReceivedToken{};
    ::Engine::EventToken conversionFailedToken{};
};

// The function-local static is built at first use, so it does not depend on the initialisation
// order of other globals.
InitializerState& S() {
    static InitializerState state;
    return state;
}

// ---- starting ----

void Start() {
    MaxSdk::InitializeSdk();
    // From here EnsureInitialization runs new callers at once, and a later consent change updates
    // MAX without starting it again.
    S().initializationComplete = true;
    if (S().firstCallback) S().firstCallback();
}

void TryStart() {
    if (S().consentKnown && S().attributionKnown && S().mediaSourceDetected && !S().initializationComplete) Start();
}

void OnSdkInitialized(const ::Engine::Services::MaxSdkConfiguration&) {
    // Unsubscribing first limits this handler to one run per start.
    MaxSdk::OnSdkInitializedEvent.Remove(S().sdkInitializedToken);
    S().initializationComplete = true;
    if (CurrentAlmaxConfig()->showMediationDebugOnStart) MaxSdk::ShowMediationDebugger();
    Log::Info(std::string(Tag) + " SDK Initialized");
    // The list is emptied before the callbacks run, so each runs once. A callback that calls
    // EnsureInitialization again is served at once, as the flag above is already set.
    auto deferred = std::exchange(S().deferredInitializationCallback, {});
    for (auto& callback : deferred)
        if (callback) callback();
    if (S().firstCallback) S().firstCallback();
}

// ---- consent ----

void ApplyFacebookAudienceNetworkSetting(const IConsentService& consent) {
    if (consent.GetConsentStatus(AlmaxInitializer::facebookAudienceNetworkTemplateId) != ConsentStatus::Granted) return;
    // A JavaException must not escape: ApplyConsent calls this before its own start check, so a
    // failure in the Facebook classes would otherwise keep MAX from starting.
    try {
        using ::Engine::Android::JavaClass;
        using ::Engine::Android::JavaValue;
        // A Java String array of length zero, built by reflection.
        const JavaValue noOptions =
            JavaClass("java.lang.reflect.Array")
                .CallStatic("newInstance", {JavaValue("java.lang.String"), JavaValue(std::int32_t{0})});
        JavaClass("com.facebook.ads.AdSettings")
            .CallStatic("setDataProcessingOptions",
                        {noOptions, JavaValue(std::int32_t{0}), JavaValue(std::int32_t{0})});
    } catch (const ::Engine::Android::JavaException& e) {
        Log::Warning(std::string(Tag) + " Could not apply the Audience Network setting: " + e.what());
    }
}

// Takes a refusal as a valid answer: granted = false sends user consent false and do-not-sell
// true, and MAX may still start. The values go to MAX before Start, so it starts with the decision
// known.
void ApplyConsent(bool granted) {
    S().consentKnown = true;
    MaxSdk::SetHasUserConsent(granted);
    MaxSdk::SetDoNotSell(!granted);
    if (const auto consent = S().consentService.lock()) ApplyFacebookAudienceNetworkSetting(*consent);
    if (S().mediaSourceDetected && S().attributionKnown && !S().initializationComplete) Start();
}

// Anything but Granted, Unknown included, is passed on as a refusal.
void ApplyCurrentLegalConsent() {
    if (const auto consent = S().consentService.lock())
        ApplyConsent(consent->GetConsentStatus(AlmaxInitializer::UsercentricsTemplateId) == ConsentStatus::Granted);
}

void OnLegalConsentChanged(ConsentType type) {
    if (type == ConsentType::Legal) ApplyCurrentLegalConsent();
}

// A failed request settles the gate only if the user was in fact asked; otherwise the start keeps
// waiting for a legal change.
void OnAskForConsentFailed(std::string) {
    const auto consent = S().consentService.lock();
    if (consent && consent->DidAskForConsent(ConsentType::Legal)) ApplyCurrentLegalConsent();
}

void RunLegalConsentStep() {
    const auto consent = S().consentService.lock();
    if (!consent) return;
    // Every later change of the legal decision reaches MAX, also when one is known now.
    consent->ConsentChanged().Remove(S().legalChangedToken);
    // The old tokens are dropped first so that a repeated run leaves one subscription of each
    // kind.
    consent->AskForConsentFailed().Remove(S().askFailedToken);
    S().legalChangedToken = consent->ConsentChanged().Add(&OnLegalConsentChanged);
    S().askFailedToken = consent->AskForConsentFailed().Add(&OnAskForConsentFailed);
    const ConsentStatus status = consent->GetConsentStatus(AlmaxInitializer::UsercentricsTemplateId);
    // Unknown and never asked leaves the gate closed until an event comes; Unknown after asking
    // counts as refused.
    if (status != ConsentStatus::Unknown || consent->DidAskForConsent(ConsentType::Legal))
        ApplyConsent(status == ConsentStatus::Granted);
}

void OnAdvertisingIdConsentChanged(ConsentType type) {
    if (type != ConsentType::AdvertisingIdentifier) return;
    // One change is enough, whatever the new status, as later legal changes have their own
    // subscription.
    if (const auto consent = S().consentService.lock()) consent->ConsentChanged().Remove(S().advertisingIdToken);
    RunLegalConsentStep();
}

void OpenConsentGate(IConsentService& consent) {
    const auto records = consent.GetConsents(ConsentType::AdvertisingIdentifier);
    // With no record the status is Unknown, so the legal step waits; otherwise the first record
    // decides.
    const ConsentStatus status = records.empty() ? ConsentStatus::Unknown : records.front().Status();
    if (status != ConsentStatus::Unknown)
        RunLegalConsentStep();
    else
        S().advertisingIdToken = consent.ConsentChanged().Add(&OnAdvertisingIdConsentChanged);
}

// ---- attribution and media source ----

void RunAttributionStep() {
    S().attributionKnown = true;
    // The user id must be set before TryStart, which may start MAX. Without an attribution service
    // the gate passes with no id.
    if (const auto attribution = S().attributionService.lock()) MaxSdk::SetUserId(attribution->UniqueDeviceId());
    TryStart();
}

void OnAttributionProviderStarted() {
    if (const auto attribution = S().attributionService.lock())
        attribution->AttributionProviderStarted().Remove(S().providerStartedToken);
    RunAttributionStep();
}

// any_cast matches the exact stored type, so std::string and const char* are tried in turn. A
// missing key, a null pointer or another type gives nullopt.
std::optional<std::string> TextOf(const AttributionData& data, const std::string& key) {
    const auto it = data.find(key);
    if (it == data.end()) return std::nullopt;
    if (const auto* text = std::any_cast<std::string>(&it->second)) return *text;
    if (const auto* text = std::any_cast<const char*>(&it->second); text && *text) return std::string(*text);
    return std::nullopt;
}

void ReadMediaSource(const AttributionData* data) {
    if (const auto attribution = S().attributionService.lock()) {
        // Success and failure both lead here, so whichever event comes first cancels both
        // subscriptions.
        attribution->ConversionDataReceived().Remove(S().conversionReceivedToken);
        attribution->ConversionDataFailed().Remove(S().conversionFailedToken);
    }
    // With af_status "Non-organic" and media_source "abc" the source becomes "abc"; with "Organic"
    // or null data it stays empty, yet the gate still opens.
    if (data && TextOf(*data, "af_status") == std::optional<std::string>("Non-organic"))
        if (auto source = TextOf(*data, "media_source")) S().mediaSource = std::move(source);
    S().mediaSourceDetected = true;
    TryStart();
}

void OnConversionDataReceived(const AttributionData& data) { ReadMediaSource(&data); }

void OnConversionDataFailed(const std::string&) {
    const auto attribution = S().attributionService.lock();
    // The local shared pointer keeps the data alive while ReadMediaSource uses the raw one.
    const auto data = attribution ? attribution->ConversionData() : nullptr;
    ReadMediaSource(data.get());
}

void OpenAttributionGates(const std::shared_ptr<IAttributionService>& attribution, const AlmaxConfigNode& node) {
    if (!attribution || attribution->IsAttributionProviderStarted())
        RunAttributionStep();
    else
        S().providerStartedToken = attribution->AttributionProviderStarted().Add(&OnAttributionProviderStarted);

    if (attribution && node.enableSegmentationByMediaSource) {
        // A result that is already in is read now instead of waiting for an event.
        if (attribution->ConversionDataStatus() != Attribution::ConversionStatus::Unspecified) {
            const auto data = attribution->ConversionData();
            ReadMediaSource(data.get());
        } else {
            S().conversionReceivedToken = attribution->ConversionDataReceived().Add(&OnConversionDataReceived);
            S().conversionFailedToken = attribution->ConversionDataFailed().Add(&OnConversionDataFailed);
        }
    } else {
        S().mediaSourceDetected = true;
        TryStart();
    }
}

}  // namespace

// ---- the entry ----

void AlmaxInitializer::EnsureInitialization(std::function<void()> onCompleted) {
    if (S().initializationComplete) {
        if (onCompleted) onCompleted();
        return;
    }
    if (S().initializaitonInProgress) {
        S().deferredInitializationCallback.push_back(std::move(onCompleted));
        return;
    }
    S().initializaitonInProgress = true;
    // Stored before the gates open, as Start may run it within this very call.
    S().firstCallback = std::move(onCompleted);

    const auto node = CurrentAlmaxConfig();
    MaxSdk::SetSdkKey(node->appLovinId);
    MaxSdk::SetVerboseLogging(node->enableMediationLogs);
    if (!node->enableMediationLogs) MaxSdk::SetExtraParameter("disable_all_logs", "true");
    S().sdkInitializedToken = MaxSdk::OnSdkInitializedEvent.Add(&OnSdkInitialized);
    Log::Info(std::string(Tag) + " Initializing with key : " + MaskedSdkKey(node->appLovinId) + ".");

    const auto consent = Core::GetService<IConsentService>();
    if (!consent) {
        Log::Warning(std::string(Tag) + " No consent service: MAX is not started.");
        return;
    }
    // Must precede the gates: their handlers take no arguments for the services and find them only
    // here.
    S().consentService = consent;
    const auto attribution = Core::GetService<IAttributionService>();
    S().attributionService = attribution;
    OpenConsentGate(*consent);
    OpenAttributionGates(attribution, *node);
}

const std::optional<std::string>& AlmaxInitializer::MediaSource() { return S().mediaSource; }

bool AlmaxInitializer::IsInitializationComplete() { return S().initializationComplete; }

void AlmaxInitializer::ResetForTests() {
    auto& state = S();
    // Subscriptions go first, because the assignment at the end discards the tokens and service
    // pointers needed to remove them.
    MaxSdk::OnSdkInitializedEvent.Remove(state.sdkInitializedToken);
    if (const auto consent = state.consentService.lock()) {
        consent->ConsentChanged().Remove(state.advertisingIdToken);
        consent->ConsentChanged().Remove(state.legalChangedToken);
        consent->AskForConsentFailed().Remove(state.askFailedToken);
    }
    if (const auto attribution = state.attributionService.lock()) {
        attribution->AttributionProviderStarted().Remove(state.providerStartedToken);
        attribution->ConversionDataReceived().Remove(state.conversionReceivedToken);
        attribution->ConversionDataFailed().Remove(state.conversionFailedToken);
    }
    state = InitializerState{};
}

}  // namespace Vantorin::Advertisements::AppLovinMAX
