/*
 * Runs the attribution plugin in three stages: InitializeSdk prepares it, StartAttributionProvider
 * starts it natively, and a UID lookup then marks the provider ready. Initialize has to come
 * first, since the stages use the config node, the additional-data controller and the callbacks it
 * stores. StartAttributionProvider works as a small state machine over the process-wide flags and
 * is re-entered from the consent and native-start events until it gets through. The long steps are
 * static coroutines that carry a weak pointer and the generation they began with, and test both
 * after an await before they go on.
 */
#include "sdk/privacy/AppsFlyerSdkLifecycleController.h"

#include "platform/core/SceneObject.h"
#include "platform/runtime/Exceptions.h"
#include "sdk/foundation/core/Core.h"
#include "sdk/foundation/logging/Log.h"
#include "sdk/privacy/PrivacyConfig.h"

#include <exception>
#include <vector>

namespace Vantorin::Attribution::AppsFlyer {

using ::Engine::Services::AppsFlyer;
using Privacy::ConsentStatus;
using Privacy::ConsentType;

namespace {

constexpr const char* ClassName = "AppsFlyerSdkLifecycleController";

// Shared by every controller of the process; touched on the main thread only.
struct ProcessState {
    ::Engine::Ref<AppsFlyerListener> appsFlyerListener;
    // Set when AppsFlyer::start has completed, even if the controller that asked was cancelled
    // meanwhile, because a native start cannot be taken back.
    bool appsFlyerStarted = false;
    // True just while AppsFlyer::start is being awaited. Gathering additional data beforehand does
    // not count.
    bool appsFlyerStartInProgress = false;
    // Covers the wider span, from the request for additional data through the native start to the
    // UID lookup. Deinitialize clears it, so it can be false while appsFlyerStartInProgress is
    // still true.
    bool attributionProviderStartInProgress = false;
    // Set after the UID lookup that follows the native start, even when the UID came back empty.
    bool isAttributionProviderStarted = false;
    std::string uniqueDeviceId;
    // A native start completed, or failed while it was in progress.
    ::Engine::Event<> AppsFlyerNativeStartFinished;
};

ProcessState& Process() {
    static ProcessState state;
    return state;
}

void Info(const char* method, const std::string& text) {
    Log::InfoFormat("{0} :: {1} :: {2}", ClassName, method, text);
}

// Looks at the first record alone. With no records the answer is Unknown, which
// HasRequiredConsents treats as not ready.
ConsentStatus FirstStatus(const Privacy::IConsentService& consent, ConsentType type) {
    const auto records = consent.GetConsents(type);
    return records.empty() ? ConsentStatus::Unknown : records.front().Status();
}

}  // namespace

// The consent and native-start events hold this object by raw pointer, so the handlers must be
// gone before its memory is. The generation does not move here; running sequences notice the loss
// when their weak pointer no longer locks.
AppsFlyerSdkLifecycleController::~AppsFlyerSdkLifecycleController() { Unsubscribe(); }

bool AppsFlyerSdkLifecycleController::IsAttributionProviderStarted() { return Process().isAttributionProviderStarted; }

// The third flag matters before the native start: while additional data is being gathered the
// first two are still false, yet a start is under way. After a failed native start all three end
// up false again.
bool AppsFlyerSdkLifecycleController::IsStartingOrStarted() {
    const auto& process = Process();
    return process.appsFlyerStarted || process.appsFlyerStartInProgress || process.attributionProviderStartInProgress;
}

AppsFlyerListener* AppsFlyerSdkLifecycleController::Listener() { return Process().appsFlyerListener.get(); }

std::string AppsFlyerSdkLifecycleController::UniqueDeviceId() { return Process().uniqueDeviceId; }

// Fields of a controller, such as appsFlyerInitialized, are not touched, so a test needs a new
// controller as well for InitializeSdk to run again.
void AppsFlyerSdkLifecycleController::ResetProcessStateForTests() {
    auto& process = Process();
    process.AppsFlyerNativeStartFinished.Clear();
    process.appsFlyerListener = nullptr;
    process.appsFlyerStarted = process.appsFlyerStartInProgress = process.attributionProviderStartInProgress =
        process.isAttributionProviderStarted = false;
    process.uniqueDeviceId.clear();
}

// If a sequence began at generation 0 and Deinitialize has since raised it to 1, 1 != 0 and the
// sequence stops. The strong pointer taken here is released on return, so the check does not
// prolong the controller's life.
bool AppsFlyerSdkLifecycleController::Cancelled(const Weak& weak, int gen) {
    const auto self = weak.lock();
    return !self || self->startupGeneration != gen;
}

void AppsFlyerSdkLifecycleController::Initialize(std::shared_ptr<AppsFlyerConfigNode> node,
                                                 std::shared_ptr<AppsFlyerAdditionalDataController> additionalData,
                                                 TextCallback onConversionDataSuccess,
                                                 TextCallback onConversionDataFail, DeepLinkCallback onDeepLink,
                                                 AdditionalDataCallback onSetAdditionalData,
                                                 std::function<void()> onSetUserInviteAttribution,
                                                 std::function<void()> onAttributionProviderStarted) {
    // The default objects stand in for null arguments because configNode and
    // additionalDataController are later dereferenced without a check.
    configNode = node ? std::move(node) : std::make_shared<AppsFlyerConfigNode>();
    additionalDataController =
        additionalData ? std::move(additionalData) : std::make_shared<AppsFlyerAdditionalDataController>();
    conversionDataSuccessCallback = std::move(onConversionDataSuccess);
    conversionDataFailCallback = std::move(onConversionDataFail);
    deepLinkCallback = std::move(onDeepLink);
    setAdditionalDataCallback = std::move(onSetAdditionalData);
    setUserInviteAttributionCallback = std::move(onSetUserInviteAttribution);
    attributionProviderStartedCallback = std::move(onAttributionProviderStarted);
    // Services are kept weakly and locked at the point of use. Without metadata the app id stays
    // empty, without consent the start never passes its gate, and without messaging the uninstall
    // set-up is skipped.
    applicationMetadataService = Core::GetService<IApplicationMetadataService>();
    consentService = Core::GetService<Privacy::IConsentService>();
    firebaseMessagingService = Core::GetService<Firebase::IFirebaseMessagingService>();
}

// ---- SDK initialisation ----

bool AppsFlyerSdkLifecycleController::InitializeSdk(std::optional<std::string> customerUserId,
                                                    std::function<void()> onSdkInitialized) {
    if (appsFlyerInitialized) {
        Info("InitializeSdk", "AppsFlyer SDK is already initialized.");
        return false;
    }
    // Set before the asynchronous work, so a second call made while the sequence is still running
    // is refused. It therefore means "begun", not "finished"; completion is told through
    // onSdkInitialized.
    appsFlyerInitialized = true;

    auto& process = Process();
    // The first controller of the process builds the listener. Later ones find it here and add
    // their own subscriptions to it.
    if (!process.appsFlyerListener) {
        auto& object = ::Engine::SceneObject::Create("AppsFlyerListener");
        auto& listener = object.AddComponent<AppsFlyerListener>();
        object.AddComponent<::Engine::Services::AppsFlyerPluginComponent>();
        ::Engine::Object::KeepAcrossSceneLoads(object);
        process.appsFlyerListener = &listener;
    }
    AppsFlyerListener* listener = process.appsFlyerListener.get();
    const Weak weak = weak_from_this();
    // Tokens have meaning only for the listener that issued them, so that listener is remembered
    // for Unsubscribe instead of being looked up in the process state again.
    subscribedListener_ = listener;
    // The weak capture keeps the event from owning the controller. The callback is tested too,
    // because Deinitialize empties it while the controller may live on.
    conversionSuccessToken_ = listener->ConversionDataSuccess.Add([weak](const std::string& data) {
        if (const auto self = weak.lock(); self && self->conversionDataSuccessCallback)
            self->conversionDataSuccessCallback(data);
    });
    conversionFailToken_ = listener->ConversionDataFail.Add([weak](const std::string& error) {
        if (const auto self = weak.lock(); self && self->conversionDataFailCallback)
            self->conversionDataFailCallback(error);
    });
    deepLinkToken_ = listener->DeepLinkReceived.Add([weak](const ::Engine::Services::DeepLinkEventsArgs& args) {
        if (const auto self = weak.lock(); self && self->deepLinkCallback) self->deepLinkCallback(args);
    });

    // Nobody awaits the task, so the sequence catches its own exceptions. The generation is passed
    // by value, which lets a later Deinitialize be recognised.
    InitializationSequence(weak, startupGeneration, std::move(customerUserId), std::move(onSdkInitialized)).Forget();
    return true;
}

::Engine::Task<> AppsFlyerSdkLifecycleController::InitializationSequence(Weak weak, int gen,
                                                                         std::optional<std::string> customerUserId,
                                                                         std::function<void()> onSdkInitialized) {
    try {
        std::string devKey, appId;
        bool debugMode = false;
        // Settings are copied out inside this scope so that the strong pointer is gone before the
        // first co_await. Held across it, the pointer would keep the controller alive for as long
        // as the plugin takes.
        if (const auto self = weak.lock()) {
            devKey = self->configNode->devKey;
            debugMode = self->configNode->debugMode;
            if (const auto metadata = self->applicationMetadataService.lock())
                appId = metadata->StoreApplicationIdentifier();
        }
        // The plugin callbacks below capture this listener and not the controller, so they still
        // reach whichever controllers are subscribed when data arrives.
        const ::Engine::Ref<AppsFlyerListener> listener = Process().appsFlyerListener;
        co_await AppsFlyer::init(devKey, appId, listener.get());
        if (Cancelled(weak, gen)) {
            Info("InitializeSdk", "AppsFlyer SDK initialization was cancelled.");
            co_return;
        }
        co_await AppsFlyer::registerSessionReadyListener();
        AppsFlyer::TextCallback success = [listener](const std::string& data) {
            if (auto* target = listener.get()) target->onConversionDataSuccess(data);
        };
        AppsFlyer::TextCallback fail = [listener](const std::string& error) {
            if (auto* target = listener.get()) target->onConversionDataFail(error);
        };
        AppsFlyer::DeepLinkCallback deepLink = [listener](const ::Engine::Services::DeepLinkEventsArgs& args) {
            if (auto* target = listener.get()) target->OnDeepLinking(args);
        };
        co_await AppsFlyer::registerConversionListener(std::move(success), std::move(fail));
        co_await AppsFlyer::registerDeepLinkListener(std::move(deepLink));
        // A missing id and an empty one are treated alike: neither is passed to the plugin, and
        // initialisation goes on.
        if (!customerUserId || customerUserId->empty())
            Info("SetCustomerUserIdIfAvailable",
                 "Customer User ID is not available. AppsFlyer will continue without Customer User ID.");
        else
            co_await AppsFlyer::setCustomerUserId(*customerUserId);
        co_await AppsFlyer::enableDebug(debugMode);
        co_await AppsFlyer::enableTCFDataCollection(true);
        // This early lookup lets UniqueDeviceId answer before the native start. If it throws, the
        // whole initialisation counts as failed.
        co_await UpdateUniqueDeviceId();
        if (Cancelled(weak, gen)) {
            Info("InitializeSdk", "AppsFlyer SDK initialization completion was cancelled.");
            co_return;
        }
        // Still inside the try block, so an exception from this callback is also logged as a
        // failed initialisation and clears appsFlyerInitialized.
        if (onSdkInitialized) onSdkInitialized();
    } catch (...) {
        const std::string message = ::Engine::MessageOf(std::current_exception());
        // A later InitializeSdk may try again.
        if (const auto self = weak.lock()) self->appsFlyerInitialized = false;
        Log::ErrorFormat("{0} :: {1} :: Failed to initialize AppsFlyer SDK. error={2}", ClassName, "InitializeSdk",
                         message);
    }
}

::Engine::Task<> AppsFlyerSdkLifecycleController::UpdateUniqueDeviceId() {
    // The stored id is replaced by whatever the lookup returns, even an empty string. An empty
    // result is logged but not thrown, so callers carry on; a lookup that throws leaves the
    // previous id in place.
    const std::string uid = co_await AppsFlyer::getAppsFlyerUID();
    Process().uniqueDeviceId = uid;
    if (uid.empty())
        Log::ErrorFormat("{0} :: {1} :: AppsFlyer UID is empty after AppsFlyer SDK lookup.", ClassName,
                         "UpdateUniqueDeviceId");
    else
        Info("UpdateUniqueDeviceId", "AppsFlyer UID resolved.");
}

// ---- start ----

void AppsFlyerSdkLifecycleController::StartAttributionProvider() {
    constexpr const char* method = "StartAttributionProvider";
    auto& process = Process();
    // The checks run from the most advanced state to the least, so the first match tells how much
    // work is left. This exit does not call attributionProviderStartedCallback; a later controller
    // can learn the state from IsAttributionProviderStarted.
    if (process.isAttributionProviderStarted) {
        Info(method, "Attribution provider is already ready.");
        return;
    }
    if (process.attributionProviderStartInProgress) {
        Info(method, "Attribution provider readiness completion is already in progress.");
        return;
    }
    // Reached when the wider flag is clear but the native start still runs, for example when
    // controller A was deinitialised during AppsFlyer::start and controller B now asks. B waits
    // for the outcome, as going on would launch a second native start.
    if (process.appsFlyerStartInProgress) {
        Info(method, "AppsFlyer native SDK start is already in progress.");
        WaitForAppsFlyerNativeStart();
        return;
    }
    // The native start is done but readiness is not, because the earlier run was cancelled or its
    // UID lookup threw. Just the lookup and the notification remain, so additional data is not
    // gathered again.
    if (process.appsFlyerStarted && appsFlyerInitialized) {
        Info(method, "AppsFlyer native SDK is already started. Completing attribution provider readiness.");
        process.attributionProviderStartInProgress = true;
        CompleteAttributionProviderStart(weak_from_this(), startupGeneration).Forget();
        return;
    }
    // Nothing is subscribed on this path. Progress needs another call to StartAttributionProvider
    // after InitializeSdk; the last exit of this method works the same way.
    if (process.appsFlyerStarted) {
        Info(method, "AppsFlyer native SDK is already started. Waiting for local SDK initialization.");
        return;
    }
    if (appsFlyerInitialized && HasRequiredConsents()) {
        Log::InfoFormat("{0} :: {1}", ClassName, method);
        // Raised before the data is requested, so repeated calls during the gathering stop at the
        // check above. The generation is also taken now, which lets StartSequence detect a
        // Deinitialize that happens before the data arrives.
        process.attributionProviderStartInProgress = true;
        const Weak weak = weak_from_this();
        const int gen = startupGeneration;
        additionalDataController->GetAdditionalData(
            [weak, gen](const AttributionParameters& data) { StartSequence(weak, gen, data).Forget(); });
        return;
    }
    if (appsFlyerInitialized) {
        Info(method, "Waiting for consent");
        // Repeated calls while waiting must not add the handler twice, or one consent change would
        // run it twice.
        if (!waitingForConsent) {
            if (const auto consent = consentService.lock()) {
                consent->ConsentChanged().Add(this, &AppsFlyerSdkLifecycleController::OnConsentChanged);
                waitingForConsent = true;
            }
        }
        // Sources begin to gather their data while the user decides.
        additionalDataController->CreateDataSources();
        return;
    }
    Info(method, "AppsFlyer SDK is not initialized yet. Waiting for Customer User ID source.");
}

// Both consents must have been asked, but only the advertising status is read, and only Unknown
// blocks. Legal asked with advertising Denied gives true; the same with advertising Unknown gives
// false. Unavailable passes with a warning.
bool AppsFlyerSdkLifecycleController::HasRequiredConsents() const {
    const auto consent = consentService.lock();
    if (!consent || !consent->DidAskForConsent(ConsentType::Legal | ConsentType::AdvertisingIdentifier)) return false;
    const ConsentStatus status = FirstStatus(*consent, ConsentType::AdvertisingIdentifier);
    if (status == ConsentStatus::Unavailable)
        Log::WarningFormat(
            "{0} :: {1} :: Advertising ID Consent Status is Unavailable. Check Consent Service configuration as "
            "AppsFlyer "
            "requires Advertising Id consent to work properly.",
            ClassName, "HasRequiredConsents");
    return status != ConsentStatus::Unknown;
}

void AppsFlyerSdkLifecycleController::OnConsentChanged(ConsentType consentType) {
    Info("ConsentChanged", Privacy::ToString(consentType));
    const auto consent = consentService.lock();
    // Handled ahead of the consent gate, so the sharing filter is requested even if the other
    // consents are still open, and before this handler can lead to a start.
    if (consent && consentType == ConsentType::AgeCompliance &&
        FirstStatus(*consent, ConsentType::AgeCompliance) == ConsentStatus::Denied) {
        Info("ConsentChanged", "Age compliance denied, disable data sharing");
        AppsFlyer::setSharingFilterForPartners(std::vector<std::string>{"all"}).Forget();
    }
    if (!HasRequiredConsents()) return;
    // The handler is removed and the flag cleared before the start is tried again. Should
    // StartAttributionProvider have to wait once more, it can then subscribe afresh.
    if (consent) consent->ConsentChanged().Remove(this, &AppsFlyerSdkLifecycleController::OnConsentChanged);
    waitingForConsent = false;
    StartAttributionProvider();
}

::Engine::Task<> AppsFlyerSdkLifecycleController::StartSequence(Weak weak, int gen,
                                                                AttributionParameters additionalData) {
    constexpr const char* method = "StartAttributionProvider";
    // The process state is a static, so this reference stays valid across awaits even when the
    // controller is gone. The controller itself is locked anew for each use.
    auto& process = Process();
    try {
        if (Cancelled(weak, gen)) {
            Info(method, "AppsFlyer start was cancelled.");
        } else {
            // Both callbacks run before AppsFlyer::start so that what they set is in place when
            // the SDK starts.
            if (const auto self = weak.lock(); self && self->setAdditionalDataCallback)
                self->setAdditionalDataCallback(additionalData);
            if (const auto self = weak.lock(); self && self->setUserInviteAttributionCallback)
                self->setUserInviteAttributionCallback();
            // The callbacks run the owner's code, which may have called Deinitialize. This is the
            // last point at which the native start can still be avoided.
            if (Cancelled(weak, gen)) {
                Info(method, "AppsFlyer start was cancelled before native SDK start.");
            } else {
                process.appsFlyerStartInProgress = true;
                co_await AppsFlyer::start(false);
                // Both flags change before the event is raised, because its handlers re-enter
                // StartAttributionProvider and read them. With appsFlyerStartInProgress still true
                // they would merely queue again. The event is raised even for a cancelled run,
                // since other controllers may depend on it.
                process.appsFlyerStarted = true;
                process.appsFlyerStartInProgress = false;
                Info(method, "AppsFlyer native SDK started.");
                process.AppsFlyerNativeStartFinished.Raise();
                if (Cancelled(weak, gen)) {
                    Info(method, "AppsFlyer start completion was cancelled after native SDK start.");
                } else {
                    // The flag is shared, and a Deinitialize of another controller during the
                    // await clears it, so it is set again for the lookup.
                    process.attributionProviderStartInProgress = true;
                    co_await ResolveUniqueDeviceIdAndNotifyAsync(weak, gen);
                }
            }
        }
    } catch (...) {
        const std::string message = ::Engine::MessageOf(std::current_exception());
        // Separates two failures. If the native start never completed, its flag is cleared and
        // waiters are woken, but only if it had really begun; an exception from a callback before
        // it wakes nobody. If it did complete, appsFlyerStarted stays true and a later call
        // resumes at the UID lookup.
        if (!process.appsFlyerStarted) {
            const bool wasInProgress = process.appsFlyerStartInProgress;
            process.appsFlyerStartInProgress = false;
            // Controllers waiting for this start try again.
            if (wasInProgress) process.AppsFlyerNativeStartFinished.Raise();
        }
        Log::ErrorFormat("{0} :: {1} :: Failed to {2}. error={3}", ClassName, method,
                         std::string(process.appsFlyerStarted ? "complete AppsFlyer attribution provider readiness"
                                                              : "start AppsFlyer SDK"),
                         message);
    }
    // A controller gone without Deinitialize leaves no generation that could still finish the start.
    if (const auto self = weak.lock(); !self || self->startupGeneration == gen)
        process.attributionProviderStartInProgress = false;
}

// One subscription per controller is enough, however often the start is requested. It holds a raw
// pointer that Unsubscribe takes back.
void AppsFlyerSdkLifecycleController::WaitForAppsFlyerNativeStart() {
    if (waitingForAppsFlyerNativeStart) return;
    Info("WaitForAppsFlyerNativeStart", "Waiting for AppsFlyer native SDK start completion.");
    Process().AppsFlyerNativeStartFinished.Add(
        this, &AppsFlyerSdkLifecycleController::ContinueAfterAppsFlyerNativeStartFinished);
    waitingForAppsFlyerNativeStart = true;
}

// Unsubscribes first, so that the renewed attempt may wait again if it has to. The event also
// follows a failed start: after a success the attempt goes on to the UID lookup, after a failure
// it passes through the consent gate to a new native start.
void AppsFlyerSdkLifecycleController::ContinueAfterAppsFlyerNativeStartFinished() {
    Process().AppsFlyerNativeStartFinished.Remove(
        this, &AppsFlyerSdkLifecycleController::ContinueAfterAppsFlyerNativeStartFinished);
    waitingForAppsFlyerNativeStart = false;
    Info("ContinueAfterAppsFlyerNativeStartFinished",
         "AppsFlyer native SDK start finished. Continuing attribution provider start.");
    StartAttributionProvider();
}

::Engine::Task<> AppsFlyerSdkLifecycleController::CompleteAttributionProviderStart(Weak weak, int gen) {
    try {
        co_await ResolveUniqueDeviceIdAndNotifyAsync(weak, gen);
    } catch (...) {
        Log::ErrorFormat("{0} :: {1} :: Failed to complete AppsFlyer attribution provider start. error={2}", ClassName,
                         "CompleteAttributionProviderStart", ::Engine::MessageOf(std::current_exception()));
    }
    // A live controller with a newer generation leaves the flag alone: Deinitialize has already
    // cleared it, and by now it may belong to another start.
    if (const auto self = weak.lock(); !self || self->startupGeneration == gen)
        Process().attributionProviderStartInProgress = false;
}

::Engine::Task<> AppsFlyerSdkLifecycleController::ResolveUniqueDeviceIdAndNotifyAsync(Weak weak, int gen) {
    constexpr const char* method = "ResolveUniqueDeviceIdAndNotifyAsync";
    auto& process = Process();
    // Checked again here because another controller may have completed readiness since this run
    // was launched.
    if (process.isAttributionProviderStarted) {
        Info(method, "Attribution provider is already ready.");
        co_return;
    }
    Info(method, "Resolving AppsFlyer UID before notifying attribution provider start.");
    // Awaited before the provider is declared ready, so UniqueDeviceId is up to date when the
    // owner is notified. If the lookup throws, the provider stays not ready and a later
    // StartAttributionProvider can try again.
    co_await UpdateUniqueDeviceId();
    if (Cancelled(weak, gen)) {
        Info(method, "Attribution provider start completion was cancelled.");
        co_return;
    }
    process.isAttributionProviderStarted = true;
    Log::InfoFormat("{0} :: {1} :: Attribution provider is ready. uniqueDeviceIdAvailable={2}", ClassName, method,
                    !process.uniqueDeviceId.empty());
    // The lock cannot fail: Cancelled has just seen the controller alive and there is no await in
    // between on the main thread. Holding it also keeps the controller alive while the owner's
    // callback runs.
    const auto self = weak.lock();
    self->SetupUninstall();
    if (self->attributionProviderStartedCallback) self->attributionProviderStartedCallback();
}

// ---- uninstall measurement ----

void AppsFlyerSdkLifecycleController::SetupUninstall() {
    const auto messaging = firebaseMessagingService.lock();
    if (!messaging) return;
    // A token that is already known is sent at once, as TokenReceived might not fire for it again.
    if (const auto& token = messaging->PushToken()) SetUninstallToken(*token).Forget();
    // A refreshed token must reach uninstall measurement too, whether one was there already or not.
    if (tokenReceivedToken_ == 0)
        tokenReceivedToken_ =
            messaging->TokenReceived().Add([](const std::string& token) { SetUninstallToken(token).Forget(); });
}

::Engine::Task<> AppsFlyerSdkLifecycleController::SetUninstallToken(std::string token) {
    // Both callers drop the task, so a failure ends here in the log. There is no retry; the next
    // attempt comes with the next token.
    try {
        co_await AppsFlyer::updateServerUninstallToken(token);
    } catch (...) {
        Log::ErrorFormat("{0} :: {1} :: Failed to update AppsFlyer uninstall token. error={2}", ClassName,
                         "SetUninstallToken", ::Engine::MessageOf(std::current_exception()));
    }
}

// ---- teardown ----

void AppsFlyerSdkLifecycleController::Unsubscribe() {
    // Runs from Deinitialize and again from the destructor. The second pass finds a null listener
    // and zeroed tokens, so it has no plugin subscriptions left to remove.
    if (auto* listener = subscribedListener_.get()) {
        listener->ConversionDataSuccess.Remove(conversionSuccessToken_);
        listener->ConversionDataFail.Remove(conversionFailToken_);
        listener->DeepLinkReceived.Remove(deepLinkToken_);
    }
    subscribedListener_ = nullptr;
    conversionSuccessToken_ = conversionFailToken_ = deepLinkToken_ = 0;
    if (const auto consent = consentService.lock())
        consent->ConsentChanged().Remove(this, &AppsFlyerSdkLifecycleController::OnConsentChanged);
    waitingForConsent = false;
    Process().AppsFlyerNativeStartFinished.Remove(
        this, &AppsFlyerSdkLifecycleController::ContinueAfterAppsFlyerNativeStartFinished);
    waitingForAppsFlyerNativeStart = false;
    if (const auto messaging = firebaseMessagingService.lock()) messaging->TokenReceived().Remove(tokenReceivedToken_);
    tokenReceivedToken_ = 0;
}

void AppsFlyerSdkLifecycleController::Deinitialize() {
    ++startupGeneration;
    // Cleared here because a cancelled run on a living controller will not do it. Left set, it
    // would make the next controller's start return as already in progress. The started flags
    // stay, since the native SDK keeps running.
    Process().attributionProviderStartInProgress = false;
    // Has to precede the resets below: Unsubscribe reaches the consent and messaging events
    // through those weak pointers, and with them emptied first the handlers would stay registered.
    Unsubscribe();
    AppsFlyer::unregisterConversionListener().Forget();
    AppsFlyer::unregisterDeeplinkListener().Forget();
    // Emptying the callbacks releases whatever they captured and leaves steps that are still
    // finishing with nothing to call.
    conversionDataSuccessCallback = conversionDataFailCallback = nullptr;
    deepLinkCallback = nullptr;
    setAdditionalDataCallback = nullptr;
    setUserInviteAttributionCallback = nullptr;
    attributionProviderStartedCallback = nullptr;
    applicationMetadataService.reset();
    consentService.reset();
    firebaseMessagingService.reset();
}

}  // namespace Vantorin::Attribution::AppsFlyer
