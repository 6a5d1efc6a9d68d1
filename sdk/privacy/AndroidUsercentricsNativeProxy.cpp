/*
 * Shows the Usercentrics consent layers, looks up the user's location and switches rule sets
 * through a Java platform class. A request with an answer takes the current listener, puts its
 * callback into that listener's slot and then calls Java; the answer comes back through the
 * listener, is moved to the main thread, converted to a result object and given to the slot. Rule
 * set calls use no listener and are finished when they return. Java errors during a call reach the
 * caller, whereas failures reported later arrive as a result carrying an error text.
 */
#include "sdk/privacy/AndroidUsercentricsNativeProxy.h"

#include "sdk/foundation/json/Json.h"
#include "sdk/foundation/logging/Log.h"
#include "sdk/foundation/threading/ThreadUtility.h"
#include "sdk/privacy/PrivacyConfig.h"
#include "sdk/privacy/UsercentricsConfigNode.h"
#include "sdk/privacy/UsercentricsConsentResult.h"

#include <exception>
#include <utility>

namespace Vantorin::Privacy::Usercentrics::Android {

using ::Engine::Android::JavaKind;
using ::Engine::Android::JavaValue;
using Configuration::UsercentricsConfigNode;

namespace {

// Tells the two layers apart in the log: a request made through the wrapper writes one line under
// each name.
constexpr const char* ProxyName = "AndroidUsercentricsNativeProxy";
constexpr const char* WrapperName = "AndroidUsercentricsNativeProxyWrapper";
// What the SDK's reader reports for a text it cannot turn into the answer.
constexpr const char* UnreadableAnswerError = "Can't deserialize as object";

// A failure without a text would read as a success: it keeps a text of its own.
std::string FailureText(const std::string& message, const char* what) {
    // For example, an empty message with "the location" becomes "Usercentrics reported a failure
    // of the location without a message.", while a message such as "timeout" is passed on
    // unchanged.
    return message.empty() ? std::string("Usercentrics reported a failure of ") + what + " without a message."
                           : message;
}

// Reads the settings anew for each request instead of keeping the node.
std::shared_ptr<UsercentricsConfigNode> Node() {
    return ReadConfigNode<UsercentricsConfigNode>(UsercentricsConfigNode::ConfigKey);
}

}  // namespace

// ---- listener ----

void AndroidUsercentricsNativeProxy::Callbacks::OnResponseReceived(const std::string& responseJsonString) const {
    Log::InfoFormat("{0}::{1}", ProxyName, "OnResponseReceived");
    Log::Info(responseJsonString);
    std::shared_ptr<Serialization::UsercentricsConsentResult> answer;
    // Holds the text for a reader that returns null without throwing; an exception replaces it
    // with its own message. Both cases then share the failure branch below.
    std::string readError = UnreadableAnswerError;
    try {
        answer = Json::DeserializeFromString<Serialization::UsercentricsConsentResult>(responseJsonString);
    } catch (const std::exception& e) {
        readError = e.what();
    }
    if (!answer) {
        // Unreadable is a failure of the layer, as a failure reported by the platform is.
        Log::ErrorFormat("{0}::{1} Error message: {2}", ProxyName, "OnResponseReceived", readError);
        // A result built from a single text is the failure form. The callback is told as well, so
        // whoever waits for the consent view is not left without an answer.
        if (show) show(ConsentViewResult(readError));
        return;
    }
    Log::InfoFormat("shouldCollectConsent: {0} count: {1}", answer->shouldCollectConsent, answer->consents.size());
    // The slot is not emptied after use; it keeps its callback until the next request for a layer
    // replaces it.
    if (show) show(answer->ToConsentViewResult());
}

void AndroidUsercentricsNativeProxy::Callbacks::OnResponseFailed(const std::string& errorMessage) const {
    Log::ErrorFormat("{0}::{1} Error message: {2}", ProxyName, "OnResponseFailed", errorMessage);
    if (show) show(ConsentViewResult(FailureText(errorMessage, "the consent view")));
}

void AndroidUsercentricsNativeProxy::Callbacks::OnGetLocalizationSucceeded(const std::string& countryCode,
                                                                           const std::string& regionCode) const {
    Log::InfoFormat("{0}::{1} Country Code: {2}, Region Code: {3}", ProxyName, "OnGetLocalizationSucceeded",
                    countryCode, regionCode);
    // Two texts make a successful result, one text makes a failed one, as in the method below.
    if (location) location(UsercentricsLocalizationResult(countryCode, regionCode));
}

void AndroidUsercentricsNativeProxy::Callbacks::OnGetLocalizationFailed(const std::string& errorMessage) const {
    Log::ErrorFormat("{0}::{1} Error message: {2}", ProxyName, "OnGetLocalizationFailed", errorMessage);
    if (location) location(UsercentricsLocalizationResult(FailureText(errorMessage, "the location")));
}

AndroidUsercentricsNativeProxy::Listener AndroidUsercentricsNativeProxy::CurrentListener() {
    // The members are weak, so an existing listener is reused just as long as something else, such
    // as the Java side, still holds it. Both parts have to be alive: a proxy without its callbacks
    // would leave nowhere to store the new one.
    if (auto held = listener_.lock())
        if (auto stored = callbacks_.lock()) return {std::move(held), std::move(stored)};
    using Utility::ThreadUtility;
    auto made = std::make_shared<Callbacks>();
    auto proxy = std::make_shared<::Engine::Android::JavaProxy>(ListenerInterface);
    // The handlers own the callbacks strongly, so an answer can still be delivered after this
    // object is gone. No cycle arises, because the callbacks do not point back to the Java proxy.
    const std::shared_ptr<const Callbacks> target = made;
    proxy->Implement("ResponseReceived", [target](const std::vector<JavaValue>& args) {
        ::Engine::Android::ExpectArguments("ResponseReceived", args, {JavaKind::String});
        // Takes a copy of the text and a share of the callbacks into the task, which may run after
        // the Java call has ended and the proxy has been released. The other three handlers do the
        // same.
        ThreadUtility::ExecuteOnMainThread([target, json = args[0].AsString()] { target->OnResponseReceived(json); });
        return JavaValue();
    });
    proxy->Implement("ResponseFailed", [target](const std::vector<JavaValue>& args) {
        ::Engine::Android::ExpectArguments("ResponseFailed", args, {JavaKind::String});
        ThreadUtility::ExecuteOnMainThread(
            [target, message = args[0].AsString()] { target->OnResponseFailed(message); });
        return JavaValue();
    });
    proxy->Implement("GetLocalizationSucceeded", [target](const std::vector<JavaValue>& args) {
        ::Engine::Android::ExpectArguments("GetLocalizationSucceeded", args, {JavaKind::String, JavaKind::String});
        ThreadUtility::ExecuteOnMainThread([target, country = args[0].AsString(), region = args[1].AsString()] {
            target->OnGetLocalizationSucceeded(country, region);
        });
        return JavaValue();
    });
    proxy->Implement("GetLocalizationFailed", [target](const std::vector<JavaValue>& args) {
        ::Engine::Android::ExpectArguments("GetLocalizationFailed", args, {JavaKind::String});
        ThreadUtility::ExecuteOnMainThread(
            [target, message = args[0].AsString()] { target->OnGetLocalizationFailed(message); });
        return JavaValue();
    });
    // Only weak references are kept here. The returned pair is what holds the new listener until
    // the request has passed it to Java, so the caller must keep it for the whole call.
    listener_ = proxy;
    callbacks_ = made;
    return {std::move(proxy), std::move(made)};
}

// ---- requests ----

JavaValue AndroidUsercentricsNativeProxy::CallPlatform(const std::string& method, const std::vector<JavaValue>& args) {
    ::Engine::Android::JavaClass platformClass(PlatformClass);
    // The instance is fetched for every call and not cached. Its handle is separate from the class
    // handle, which can therefore be disposed before the instance is used.
    const auto platform = platformClass.CallStaticObject("getInstance");
    platformClass.Dispose();
    // Turned into an exception of its own that names the class, so a missing instance fails with a
    // clear message before the method call is tried.
    if (platform.IsNull())
        throw ::Engine::Android::JavaException("java.lang.NullPointerException",
                                               std::string(PlatformClass) + ".getInstance() gave null");
    return platform.Call(method, args);
}

void AndroidUsercentricsNativeProxy::ShowFirstLayerIfNeeded(UsercentricsNativeProxyWrapper::ConsentCallback callback) {
    Log::InfoFormat("{0}::{1}", ProxyName, "ShowFirstLayerIfNeeded");
    const auto current = CurrentListener();
    // Set before Java is called, so that an early answer finds it. Both layers share this slot,
    // and with a reused listener the newer callback takes the older one's place. Answers read the
    // slot on the main thread, so requests should be made there too.
    current.callbacks->show = std::move(callback);
    const auto node = Node();
    // Java matches these by position: listener, pause flag, layout, forced display. The layout is
    // an enum and crosses as a 32-bit integer, so its numeric values are part of the contract with
    // the Java side.
    CallPlatform("showFirstLayerIfNeeded", {JavaValue(current.proxy), node->shouldPauseEngine,
                                            static_cast<std::int32_t>(node->popupLayout), node->forcePopupDisplay});
}

void AndroidUsercentricsNativeProxy::ShowSecondLayer(UsercentricsNativeProxyWrapper::ConsentCallback callback) {
    Log::InfoFormat("{0}::{1}", ProxyName, "ShowSecondLayer");
    const auto current = CurrentListener();
    current.callbacks->show = std::move(callback);
    CallPlatform("showSecondLayer", {JavaValue(current.proxy), Node()->shouldPauseEngine});
}

void AndroidUsercentricsNativeProxy::CheckCountryAndRegion(
    UsercentricsNativeProxyWrapper::LocalizationCallback callback) {
    Log::InfoFormat("{0}::{1}", ProxyName, "CheckCountryAndRegion");
    const auto current = CurrentListener();
    // A slot of its own, so a location check leaves the callback of an open consent layer
    // untouched.
    current.callbacks->location = std::move(callback);
    CallPlatform("checkCountryAndRegion", {JavaValue(current.proxy)});
}

void AndroidUsercentricsNativeProxy::ReinitializeConsent(const std::string& alternativeRuleSetId) {
    Log::InfoFormat("{0}::{1}", ProxyName, "ReinitializeConsent");
    // Takes no listener, so nothing is reported back through the callbacks; an error shows up as
    // an exception from this call.
    CallPlatform("reinitialize", {alternativeRuleSetId});
}

bool AndroidUsercentricsNativeProxy::UsingAlternativeRuleSet() {
    Log::InfoFormat("{0}::{1}", ProxyName, "UsingAlternativeRuleSet");
    // Answered by the return value while the caller waits, unlike the requests that go through the
    // listener.
    return CallPlatform("usingAlternativeRuleSet", {}).AsBool();
}

void AndroidUsercentricsNativeProxy::ResetRuleSet() {
    Log::InfoFormat("{0}::{1}", ProxyName, "ResetRuleSet");
    CallPlatform("resetRuleSet", {});
}

// ---- wrapper ----

void AndroidUsercentricsNativeProxyWrapper::ShowFirstLayerIfNeeded(ConsentCallback callback) {
    // The wrapper methods add a log line and forward, moving the callback on; the listener and its
    // slots are kept in the proxy alone.
    Log::InfoFormat("{0}::ShowFirstLayerIfNeeded", WrapperName);
    proxy_.ShowFirstLayerIfNeeded(std::move(callback));
}

void AndroidUsercentricsNativeProxyWrapper::ShowSecondLayer(ConsentCallback callback) {
    Log::InfoFormat("{0}::ShowSecondLayer", WrapperName);
    proxy_.ShowSecondLayer(std::move(callback));
}

void AndroidUsercentricsNativeProxyWrapper::ReinitializeConsent(const std::string& alternativeRuleSetId) {
    Log::InfoFormat("{0}::ReinitializeConsent", WrapperName);
    proxy_.ReinitializeConsent(alternativeRuleSetId);
}

bool AndroidUsercentricsNativeProxyWrapper::UsingAlternativeRuleSet() {
    Log::InfoFormat("{0}::UsingAlternativeRuleSet", WrapperName);
    return proxy_.UsingAlternativeRuleSet();
}

void AndroidUsercentricsNativeProxyWrapper::ResetRuleSet() {
    Log::InfoFormat("{0}::ResetRuleSet", WrapperName);
    proxy_.ResetRuleSet();
}

void AndroidUsercentricsNativeProxyWrapper::CheckCountryAndRegion(LocalizationCallback callback) {
    Log::InfoFormat("{0}::CheckCountryAndRegion", WrapperName);
    proxy_.CheckCountryAndRegion(std::move(callback));
}

}  // namespace Vantorin::Privacy::Usercentrics::Android
