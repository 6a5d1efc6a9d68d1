/*
 * Sends app events and tracking commands to TikTok's Android SDK through Java bridge classes, and
 * feeds the result of its initialisation back to the base service. Tracking, identity and
 * configuration calls go straight to Java inside Guarded, which logs a failure and lets the app go
 * on. Initialisation is asynchronous: the service subscribes to the listener proxy, starts the
 * SDK, and unsubscribes at the first result before it informs the base class. The tester panel at
 * the end drives the same service by hand.
 */
#include "sdk/privacy/AndroidTikTokAppEventsService.h"

#include "sdk/foundation/core/Core.h"
#include "sdk/foundation/logging/Log.h"
#include "sdk/privacy/MainThreadHandOver.h"

#include <exception>

namespace Vantorin::TikTokAppEvents::Android {

using ::Engine::Android::JavaClass;
using ::Engine::Android::JavaObject;
using ::Engine::Android::JavaValue;

namespace {
// Keeps "no text" apart from "empty text": a null pointer becomes a Java null, while a pointer to
// an empty string is still sent as a string.
JavaValue OptionalText(const std::string* text) { return text ? JavaValue(*text) : JavaValue(); }
}  // namespace

// ---- listener proxy ----

std::shared_ptr<AndroidTikTokEventsProxy> AndroidTikTokEventsProxy::Create() {
    std::shared_ptr<AndroidTikTokEventsProxy> made(new AndroidTikTokEventsProxy());
    made->listener_ = std::make_shared<::Engine::Android::JavaProxy>(ListenerInterface);
    // The handlers are owned by the listener and the listener by the proxy, so they refer back to
    // the proxy weakly to avoid a cycle.
    const std::weak_ptr<AndroidTikTokEventsProxy> weak = made;
    made->listener_->Implement("OnSDKInitializeSucceeded", [weak](const std::vector<JavaValue>&) {
        Privacy::OnMainThreadWhileAlive(
            weak, [](AndroidTikTokEventsProxy& proxy) { proxy.SDKInitializationSucceeded.Raise(); });
        return JavaValue();
    });
    made->listener_->Implement("OnSDKInitializeFailed", [weak](const std::vector<JavaValue>& args) {
        // Missing arguments are tolerated, so that a failure is reported even when its details are
        // not. With no arguments the result is code 0 and an empty message; with the single
        // argument 5 it is code 5 and an empty message.
        const int code = args.size() > 0 ? args[0].AsInt() : 0;
        std::string message = args.size() > 1 ? args[1].AsString() : std::string();
        // Code and message are captured by value, because the lambda can run after this Java call
        // and its argument list are gone.
        Privacy::OnMainThreadWhileAlive(weak, [code, message](AndroidTikTokEventsProxy& proxy) {
            proxy.SDKInitializationFailed.Raise(code, message);
        });
        return JavaValue();
    });
    return made;
}

// ---- event tracker ----

void TikTokEventTrackerBridge::TrackCustomEvent(const std::string& eventName, const std::string* eventId,
                                                const TikTokEventParameters* parameters) const {
    // A null pointer sends a Java null for the parameters. An empty but existing set goes on to
    // the code below and is sent as an empty HashMap.
    if (!parameters) {
        tracker_.CallStatic("trackCustomEvent", {JavaValue(eventName), OptionalText(eventId), JavaValue()});
        return;
    }
    // The handle goes when this scope ends, whether the call returns or throws.
    JavaObject map = JavaObject::New("java.util.HashMap");
    // Each pair crosses to Java in a call of its own, so the cost grows with the number of
    // parameters. A put that throws leaves the loop, and the event is then not sent at all.
    for (const auto& [key, value] : *parameters) map.Call("put", {JavaValue(key), JavaValue(value)});
    tracker_.CallStatic("trackCustomEvent", {JavaValue(eventName), OptionalText(eventId), JavaValue(map)});
}

void TikTokEventTrackerBridge::TrackStandardEvent(const std::string& eventName, const std::string* eventId) const {
    tracker_.CallStatic("trackStandardEvent", {JavaValue(eventName), OptionalText(eventId)});
}

// ---- service ----

AndroidTikTokAppEventsService::AndroidTikTokAppEventsService()
    : proxy_(AndroidTikTokEventsProxy::Create()),
      sdkManager_(std::make_unique<JavaClass>(SdkManagerJavaClass)),
      eventTracker_(std::make_unique<TikTokEventTrackerBridge>()) {}

// The handlers are registered with a plain this pointer and the proxy is shared, so it can outlive
// the service while a result is being delivered. Without this, such a result would reach a
// destroyed object.
AndroidTikTokAppEventsService::~AndroidTikTokAppEventsService() { UnsubscribeInitialization(); }

template <class Call>
void AndroidTikTokAppEventsService::Guarded(const char* operation, Call&& call) const {
    // The call runs right here, before Guarded returns, which is what lets the callers capture
    // their arguments by reference. Exceptions not derived from std::exception still pass through.
    try {
        call();
    } catch (const std::exception& e) {
        Log::ErrorFormat("{0}::{1} failed: {2}", LogName(), operation, std::string(e.what()));
    }
}

void AndroidTikTokAppEventsService::CreateTikTokConfig(const TikTokConfigData& config) {
    // Of the configuration, just the debug flag is logged; the access token and the app ids are
    // not.
    Log::InfoFormat("{0}::CreateTikTokConfig with enable debug: {1}", LogName(), config.enableDebugMode);
    Guarded("CreateTikTokConfig", [&] {
        // The arguments are matched by position and the first three come from similar fields, so a
        // swapped pair would not show up at compile time.
        sdkManager_->CallStatic("createTikTokConfig",
                                {JavaValue(config.androidAccessToken), JavaValue(config.androidAppId),
                                 JavaValue(config.androidTiktokAppId), JavaValue(config.enableDebugMode)});
    });
}

void AndroidTikTokAppEventsService::InitializeSDKNative() {
    // A second attempt may start before the first was answered. Taking the handlers off first
    // avoids registering them twice, which would report one result to the base class twice.
    UnsubscribeInitialization();
    proxy_->SDKInitializationSucceeded.Add(this, &AndroidTikTokAppEventsService::OnInitializationSucceeded);
    proxy_->SDKInitializationFailed.Add(this, &AndroidTikTokAppEventsService::OnInitializationFailed);
    Log::InfoFormat("{0}::InitializeSDK", LogName());
    try {
        // The handlers are already registered at this point, so a result that arrives quickly is
        // not lost. This call does not use Guarded, because its failure has to reach the base
        // class and not just the log.
        sdkManager_->CallStatic("initializeSdk", {JavaValue(proxy_->Listener())});
    } catch (const std::exception& e) {
        // No answer will come: report the failure so that the next consent change tries again.
        UnsubscribeInitialization();
        // There is no platform code for a call that threw, so -1 is passed along with the
        // exception's text.
        OnSDKInitializationFailed(-1, e.what());
    }
}

// Also called when nothing is registered, as on the first initialisation or in the destructor
// after a result has come.
void AndroidTikTokAppEventsService::UnsubscribeInitialization() {
    proxy_->SDKInitializationSucceeded.Remove(this, &AndroidTikTokAppEventsService::OnInitializationSucceeded);
    proxy_->SDKInitializationFailed.Remove(this, &AndroidTikTokAppEventsService::OnInitializationFailed);
}

void AndroidTikTokAppEventsService::OnInitializationSucceeded() {
    // Comes before the base class is told. If the base class started a new attempt from there,
    // unsubscribing afterwards would remove the handlers of that new attempt. It also means that a
    // repeated result from the platform is ignored.
    UnsubscribeInitialization();
    OnSDKInitializationSucceeded();
}

void AndroidTikTokAppEventsService::OnInitializationFailed(int code, std::string message) {
    // Same order as on success, and more important here, since a failure is what leads to another
    // attempt.
    UnsubscribeInitialization();
    OnSDKInitializationFailed(code, message);
}

void AndroidTikTokAppEventsService::StartTrack() {
    Log::InfoFormat("{0}::StartTrack", LogName());
    Guarded("StartTrack", [&] { sdkManager_->CallStatic("startTrack"); });
}

void AndroidTikTokAppEventsService::DisableTrack() {
    Log::InfoFormat("{0}::DisableTrack", LogName());
    Guarded("DisableTrack", [&] { sdkManager_->CallStatic("disableTrack"); });
}

void AndroidTikTokAppEventsService::Identify(const std::string& userIdentifier) {
    // The user identifier is deliberately absent from this line; it goes to the SDK alone.
    Log::InfoFormat("{0}::Identify", LogName());
    Guarded("Identify", [&] { sdkManager_->CallStatic("identify", {JavaValue(userIdentifier)}); });
}

void AndroidTikTokAppEventsService::Logout() {
    Log::InfoFormat("{0}::Logout", LogName());
    Guarded("Logout", [&] { sdkManager_->CallStatic("logout"); });
}

// ---- events ----

void AndroidTikTokAppEventsService::TrackCustomEvent(const std::string& eventName) {
    Log::InfoFormat("{0}::TrackCustomEvent eventName={1}", LogName(), eventName);
    // The two null pointers arrive in Java as null for both the event id and the parameters.
    Guarded("TrackCustomEvent", [&] { eventTracker_->TrackCustomEvent(eventName, nullptr, nullptr); });
}

void AndroidTikTokAppEventsService::TrackCustomEvent(const std::string& eventName, const std::string& eventId) {
    Log::InfoFormat("{0}::TrackCustomEvent eventName={1}, eventId={2}", LogName(), eventName, eventId);
    // Passes the address of the caller's string, which is enough because the bridge reads it
    // before this method returns. An empty id is sent as an empty string, not as null.
    Guarded("TrackCustomEvent", [&] { eventTracker_->TrackCustomEvent(eventName, &eventId, nullptr); });
}

void AndroidTikTokAppEventsService::TrackCustomEvent(const std::string& eventName, const std::string& eventId,
                                                     const TikTokEventParameters* parameters) {
    // The count is 0 for null parameters as well as for an empty set, so the log does not tell the
    // two apart although Java receives different values.
    Log::InfoFormat("{0}::TrackCustomEvent eventName={1}, eventId={2}, paramCount={3}", LogName(), eventName, eventId,
                    parameters ? static_cast<int>(parameters->size()) : 0);
    Guarded("TrackCustomEvent", [&] { eventTracker_->TrackCustomEvent(eventName, &eventId, parameters); });
}

void AndroidTikTokAppEventsService::TrackStandardEvent(TikTokStandardEventName eventName) {
    // Converted once, so that the log and the SDK get the same name.
    const std::string name = ToString(eventName);
    Log::InfoFormat("{0}::TrackStandardEvent eventName={1}", LogName(), name);
    Guarded("TrackStandardEvent", [&] { eventTracker_->TrackStandardEvent(name, nullptr); });
}

void AndroidTikTokAppEventsService::TrackStandardEvent(TikTokStandardEventName eventName, const std::string& eventId) {
    const std::string name = ToString(eventName);
    Log::InfoFormat("{0}::TrackStandardEvent eventName={1}, eventId={2}", LogName(), name, eventId);
    Guarded("TrackStandardEvent", [&] { eventTracker_->TrackStandardEvent(name, &eventId); });
}

// ---- tester panel ----

void TikTokAppEventsFoldout::FillContent(TesterGUI::IElementFactory& factory) {
    using namespace TesterGUI::ElementFactoryExtensions;
    const auto service = Core::GetService<ITikTokAppEventsService>();
    // Decided once, when the panel is filled: without a service it consists of this label, with no
    // buttons and no refresh.
    if (!service) {
        AddLabel(factory, "TikTok App Events Service Unavailable");
        return;
    }
    const auto status = AddBoolStatus(factory, "SDK Initialized", service->SdkInitialized());
    // The repeated task must not keep the display alive; once the display is gone, the task finds
    // null and does nothing.
    const std::weak_ptr<TesterGUI::Elements::IBoolStatusDisplay> weakStatus = status;
    ExecuteEvery(
        factory,
        [weakStatus] {
            const auto display = weakStatus.lock();
            // Looked up anew on each run rather than captured, so the panel follows a replaced
            // service and shows false when there is none. The buttons below do the same and simply
            // have no effect without a service.
            const auto current = Core::GetService<ITikTokAppEventsService>();
            if (display) display->SetValue(current && current->SdkInitialized());
        },
        500, true);
    AddButton(factory, "Track Custom Event (1 param)", [] {
        if (const auto current = Core::GetService<ITikTokAppEventsService>())
            current->TrackCustomEvent("CustomEventName");
    });
    AddButton(factory, "Track Custom Event (2 params)", [] {
        if (const auto current = Core::GetService<ITikTokAppEventsService>())
            current->TrackCustomEvent("CustomEventName", "EventId123");
    });
    AddButton(factory, "Track Custom Event (3 params)", [] {
        // Local to the click, which is sufficient because the parameters are copied into the Java
        // map before TrackCustomEvent returns.
        const TikTokEventParameters parameters{{"key1", "value1"}, {"key2", "value2"}};
        if (const auto current = Core::GetService<ITikTokAppEventsService>())
            current->TrackCustomEvent("CustomEventName", "EventId123", &parameters);
    });
    const std::string standardName = ToString(TikTokStandardEventName::START_TRIAL);
    AddButton(factory, "Track Standard Event (1 param) (" + standardName + ")", [] {
        if (const auto current = Core::GetService<ITikTokAppEventsService>())
            current->TrackStandardEvent(TikTokStandardEventName::START_TRIAL);
    });
    AddButton(factory, "Track Standard Event (2 params) (" + standardName + ")", [] {
        if (const auto current = Core::GetService<ITikTokAppEventsService>())
            current->TrackStandardEvent(TikTokStandardEventName::START_TRIAL, "EventId123");
    });
}

}  // namespace Vantorin::TikTokAppEvents::Android
