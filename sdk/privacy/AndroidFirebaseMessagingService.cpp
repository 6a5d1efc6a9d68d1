/*
 * Receives push tokens and messages from Java and keeps the latest of each for the app. Messages
 * come by two paths, as JSON through the listener or from the extras of the launch intent, and
 * both end in the proxy's MessageReceived event, which the service uses to store the last data. On
 * either path just the keys that start with the data prefix are kept. The service registers the
 * listener before it asks for the token, and subscribes before it reads the intent. After
 * deinitialization its static calls are skipped, since the class is opened in the constructor and
 * not again.
 */
#include "sdk/privacy/AndroidFirebaseMessagingService.h"

#include "platform/android/SimulatedDevice.h"
#include "sdk/foundation/json/JsonParser.h"
#include "sdk/foundation/json/JsonTypes.h"
#include "sdk/foundation/logging/Log.h"
#include "sdk/foundation/json/PropertyTree.h"
#include "sdk/privacy/MainThreadHandOver.h"

#include <stdexcept>

namespace Vantorin::Firebase::Android {

using ::Engine::Android::JavaClass;
using ::Engine::Android::JavaKind;
using ::Engine::Android::JavaObject;
using ::Engine::Android::JavaValue;
using Privacy::OnMainThreadWhileAlive;
using Proxy = AndroidFirebaseMessagingNativeProxy;

namespace {

constexpr const char* ProxyName = "AndroidFirebaseMessagingNativeProxy";
constexpr const char* ServiceName = "AndroidFirebaseMessagingService";

// Searching backwards from position 0 can match at the very start only: "prellix.id" passes,
// "x.prellix.id" does not.
bool HasDataPrefix(const std::string& key) {
    return key.rfind(AndroidFirebaseMessagingNativeProxy::DataKeyPrefix, 0) == 0;
}

}  // namespace

// ---- listener ----

std::shared_ptr<AndroidFirebaseMessagingNativeProxy> AndroidFirebaseMessagingNativeProxy::Create() {
    // The constructor is private, which rules out make_shared. The object must also be owned by a
    // shared_ptr before the weak pointer below can be taken.
    std::shared_ptr<AndroidFirebaseMessagingNativeProxy> made(new AndroidFirebaseMessagingNativeProxy());
    made->listener_ = std::make_shared<::Engine::Android::JavaProxy>(ListenerInterface);
    // The callbacks capture this weak pointer because the proxy owns listener_, which owns the
    // callbacks; a strong capture would form a cycle and the proxy would never be freed.
    const std::weak_ptr<AndroidFirebaseMessagingNativeProxy> weak = made;
    made->listener_->Implement("InitializeSucceeded", [weak](const std::vector<JavaValue>&) {
        OnMainThreadWhileAlive(weak, [](Proxy& proxy) { proxy.InitializeSucceeded(); });
        return JavaValue();
    });
    made->listener_->Implement("RemoteMessageReceived", [weak](const std::vector<JavaValue>& args) {
        ::Engine::Android::ExpectArguments("RemoteMessageReceived", args, {JavaKind::String});
        // The text is copied into the task, as args is a reference that belongs to the Java call
        // and may be gone when the main thread runs it.
        OnMainThreadWhileAlive(weak, [json = args[0].AsString()](Proxy& proxy) { proxy.RemoteMessageReceived(json); });
        return JavaValue();
    });
    made->listener_->Implement("TokenFetchSucceeded", [weak](const std::vector<JavaValue>& args) {
        ::Engine::Android::ExpectArguments("TokenFetchSucceeded", args, {JavaKind::String});
        OnMainThreadWhileAlive(weak, [token = args[0].AsString()](Proxy& proxy) { proxy.TokenFetchSucceeded(token); });
        return JavaValue();
    });
    made->listener_->Implement("TokenFetchFailed", [weak](const std::vector<JavaValue>& args) {
        ::Engine::Android::ExpectArguments("TokenFetchFailed", args, {JavaKind::String});
        OnMainThreadWhileAlive(weak, [message = args[0].AsString()](Proxy& proxy) { proxy.TokenFetchFailed(message); });
        return JavaValue();
    });
    return made;
}

void AndroidFirebaseMessagingNativeProxy::InitializeSucceeded() {
    Log::InfoFormat("{0} {1}.", ProxyName, "InitializeSucceeded");
    InitializationSucceeded.Raise();
}

void AndroidFirebaseMessagingNativeProxy::TokenFetchSucceeded(const std::string& token) {
    Log::InfoFormat("{0} {1} '{2}'.", ProxyName, "TokenFetchSucceeded", token);
    TokenReceived.Raise(token);
}

// A failed token fetch is reported through InitializationFailed, without the message, and the
// service's stored token stays as it was.
void AndroidFirebaseMessagingNativeProxy::TokenFetchFailed(const std::string& message) {
    Log::InfoFormat("{0} {1} '{2}'.", ProxyName, "TokenFetchFailed", message);
    InitializationFailed.Raise();
}

// A message that cannot be read still raises the event, with empty data, so handlers must check
// the optional before using it.
void AndroidFirebaseMessagingNativeProxy::RemoteMessageReceived(const std::string& messageJson) {
    Log::InfoFormat("{0} {1}.", ProxyName, "RemoteMessageReceived");
    Log::InfoFormat("Message JSON:\n{0}", messageJson);
    MessageData data;
    try {
        data = ReadMessageData(messageJson);
    } catch (const std::exception& e) {
        // No stack is kept for a failed read; the line keeps its third part empty.
        Log::ErrorFormat("{0} Error while loading json\n{1}\n{2}", ProxyName, std::string(e.what()), std::string());
        data.reset();
    }
    MessageReceived.Raise(data);
}

// Returns the prefixed entries of the "data" object and throws when the message cannot be used.
// For example, {"data":{"prellix.id":"7","from":"x"}} yields the single entry prellix.id = 7.
MessageData AndroidFirebaseMessagingNativeProxy::ReadMessageData(const std::string& messageJson) {
    // The whole text must be one object: a cut message is a failure, not half its data.
    const auto message = JsonParser::ParseCompleteObject(messageJson);
    if (!message) throw std::runtime_error("The message is not a JSON object.");
    const auto data = message->GetPropertyTree("data");
    if (!data)
        throw std::runtime_error(message->ContainsPropertyKey("data") ? "The message's \"data\" is not an object."
                                                                      : "The message has no \"data\".");
    std::map<std::string, std::string> result;
    for (const auto& [key, cell] : *data->Properties()) {
        const auto* property = dynamic_cast<const JsonProperty*>(cell.get());
        // This check comes before the prefix test, so a null under any key rejects the whole
        // message, even a key that would have been left out.
        if (property && property->ObjectType == JsonObjectType::Null)
            throw std::runtime_error("The value of '" + key + "' is null.");
        const std::string& value = cell->Value();
        Log::InfoFormat("Notification data {0} = {1}", key, value);
        if (HasDataPrefix(key)) result[key] = value;
    }
    // Nested objects are kept as their JSON text, so the result stays a flat map of strings.
    for (const auto& [key, child] : *data->PropertyTrees()) {
        const std::string value = JsonParser::GetJsonFromPropertyTree(*child);
        Log::InfoFormat("Notification data {0} = {1}", key, value);
        if (HasDataPrefix(key)) result[key] = value;
    }
    return result;
}

// Reads the extras of the current activity's intent and raises MessageReceived once per message
// id. Extras without an id raise nothing, even if they hold prefixed data.
void AndroidFirebaseMessagingNativeProxy::ProcessIntentExtras() {
    Log::InfoFormat("{0}::ProcessIntentExtras", ProxyName);
    std::optional<std::string> messageId;
    std::map<std::string, std::string> data;
    {
        JavaClass player(::Engine::Android::PlayerClassName);
        JavaObject activity = player.GetStaticObject("currentActivity");
        JavaObject extras = activity.CallObject("getIntentExtras");
        if (extras.IsNull()) {
            Log::Info("Intent extras null");
            return;
        }
        const std::int32_t size = extras.CallInt("size");
        Log::InfoFormat("Intent extras size: {0}", size);
        if (size == 0) return;
        JavaObject keySet = extras.CallObject("keySet");
        JavaObject keys = keySet.CallObject("toArray");
        // The keys are a Java array behind an object handle, so its elements are fetched one by
        // one through Java reflection.
        JavaClass arrays("java.lang.reflect.Array");
        for (std::int32_t i = 0; i < size; ++i) {
            const std::string key = arrays.CallStatic("get", {JavaValue(keys), JavaValue(i)}).ToString();
            const JavaValue value = extras.Call("get", {JavaValue(key)});
            // A null extra becomes an empty text here, while a null in a JSON message is an error.
            const std::string text = value.IsNull() ? std::string() : value.ToString();
            if (key == IntentExtrasMessageID) messageId = text;
            if (HasDataPrefix(key)) data[key] = text;
            Log::InfoFormat("Intent extras {0} = {1}", key, text);
        }
        // The handles go at the end of this block.
    }
    if (!messageId) return;
    Log::Info("Intent extras contain message, storing data");
    // The same intent can be read again through FetchMessages; an id seen before stops here, so
    // its data is not delivered twice.
    if (processedNotifications.count(*messageId)) return;
    Log::Info("Intent extras contain new message, sending event");
    // Recorded before the event is raised, so a handler that calls FetchMessages does not get the
    // same notification again.
    processedNotifications.insert(*messageId);
    MessageReceived.Raise(MessageData(std::move(data)));
}

// ---- service ----

AndroidFirebaseMessagingService::AndroidFirebaseMessagingService()
    : androidNative(AndroidFirebaseMessagingNativeProxy::Create()),
      javaClass(std::make_unique<JavaClass>(FirebaseMessagingJavaClass)) {}

// The handlers are bound to this object, while the proxy is shared and could outlive it, so they
// are removed first.
AndroidFirebaseMessagingService::~AndroidFirebaseMessagingService() { Unsubscribe(); }

void AndroidFirebaseMessagingService::InitializeService() {
    Log::InfoFormat("{0}::Initialize", ServiceName);
    // The listener is registered before the token is requested, so the answer has somewhere to
    // arrive.
    CallStatic("setProxy", {JavaValue(androidNative->Listener())});
    CallStatic("fetchToken");
    // Clears handlers left by an earlier initialization; otherwise each event would be handled
    // twice.
    Unsubscribe();
    androidNative->MessageReceived.Add(this, &AndroidFirebaseMessagingService::OnMessageReceived);
    androidNative->TokenReceived.Add(this, &AndroidFirebaseMessagingService::OnTokenReceived);
    // Comes after the subscriptions, so the data of a launch notification also reaches
    // OnMessageReceived and becomes the last message.
    androidNative->ProcessIntentExtras();
}

void AndroidFirebaseMessagingService::DeinitializeService() {
    // An empty javaClass means this already ran, and the handlers were removed then.
    if (!javaClass) return;
    javaClass->Dispose();
    javaClass.reset();
    Unsubscribe();
}

void AndroidFirebaseMessagingService::Unsubscribe() {
    androidNative->MessageReceived.Remove(this, &AndroidFirebaseMessagingService::OnMessageReceived);
    androidNative->TokenReceived.Remove(this, &AndroidFirebaseMessagingService::OnTokenReceived);
}

// Replaces the previous data each time; a message that failed to parse leaves an empty optional
// here, unlike the empty map held before the first message.
void AndroidFirebaseMessagingService::OnMessageReceived(const MessageData& data) { lastMessageData_ = data; }

void AndroidFirebaseMessagingService::OnTokenReceived(const std::string& token) { pushToken_ = token; }

void AndroidFirebaseMessagingService::CallStatic(const std::string& method, const std::vector<JavaValue>& args) {
    if (!javaClass) {
        Log::WarningFormat("{0}::{1} skipped: the service was deinitialized.", ServiceName, method);
        return;
    }
    javaClass->CallStatic(method, args);
}

// Looks again at the current intent only; messages that come through the listener are delivered
// without this call.
void AndroidFirebaseMessagingService::FetchMessages() {
    Log::InfoFormat("{0}::FetchMessages", ServiceName);
    androidNative->ProcessIntentExtras();
}

void AndroidFirebaseMessagingService::ClearMessages() {
    Log::InfoFormat("{0}::ClearNotifications", ServiceName);
    CallStatic("clearNotifications");
}

void AndroidFirebaseMessagingService::ManualRegisterNotification() {
    Log::InfoFormat("{0}::ManualRegisterNotification", ServiceName);
    CallStatic("manualRegisterNotification");
}

}  // namespace Vantorin::Firebase::Android
