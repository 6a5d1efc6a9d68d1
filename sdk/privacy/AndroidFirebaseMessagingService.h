#pragma once

#include "platform/android/AndroidBridge.h"
#include "platform/core/Event.h"
#include "sdk/foundation/core/CoreService.h"
#include "sdk/privacy/IFirebaseMessagingService.h"

#include <memory>
#include <optional>
#include <set>
#include <string>

namespace Vantorin::Firebase::Android {

// The listener of "com.prellix.plugins.firebase.messaging.JavaNativeProxy". Its methods arrive on the
// platform thread and hand their work to the main thread, where the events are raised; the hand-over
// holds this object weakly, so an answer that comes after it is gone is dropped. Also reads the launch
// intent's notification data, delivering each notification once per life of this object.
class AndroidFirebaseMessagingNativeProxy : public std::enable_shared_from_this<AndroidFirebaseMessagingNativeProxy> {
public:
    static constexpr const char* ListenerInterface = "com.prellix.plugins.firebase.messaging.JavaNativeProxy";
    static constexpr const char* IntentExtrasMessageID = "google.message_id";
    static constexpr const char* DataKeyPrefix = "prellix.";

    static std::shared_ptr<AndroidFirebaseMessagingNativeProxy> Create();
    const std::shared_ptr<::Engine::Android::JavaProxy>& Listener() const { return listener_; }

    ::Engine::Event<> InitializationSucceeded;
    ::Engine::Event<> InitializationFailed;
    ::Engine::Event<const MessageData&> MessageReceived;
    ::Engine::Event<const std::string&> TokenReceived;

    // Main thread.
    void ProcessIntentExtras();

    // The listener's answers, on the main thread.
    void InitializeSucceeded();
    void RemoteMessageReceived(const std::string& messageJson);
    void TokenFetchSucceeded(const std::string& token);
    void TokenFetchFailed(const std::string& message);

private:
    AndroidFirebaseMessagingNativeProxy() = default;
    static MessageData ReadMessageData(const std::string& messageJson);

    std::shared_ptr<::Engine::Android::JavaProxy> listener_;
    std::set<std::string> processedNotifications;
};

// Push messaging over the app's "com.prellix.plugins.firebase.messaging.PXFirebaseMessagingService".
// The class is opened when the service is made, so an app without it fails there. Main thread.
class AndroidFirebaseMessagingService : public CoreService, public virtual IFirebaseMessagingService {
public:
    static constexpr const char* FirebaseMessagingJavaClass =
        "com.prellix.plugins.firebase.messaging.PXFirebaseMessagingService";

    AndroidFirebaseMessagingService();
    ~AndroidFirebaseMessagingService() override;

    ::Engine::Event<>& InitializationSucceeded() { return androidNative->InitializationSucceeded; }
    ::Engine::Event<>& InitializationFailed() { return androidNative->InitializationFailed; }
    ::Engine::Event<const MessageData&>& MessageReceived() override { return androidNative->MessageReceived; }
    ::Engine::Event<const std::string&>& TokenReceived() override { return androidNative->TokenReceived; }
    const MessageData& LastMessageData() const override { return lastMessageData_; }
    void ClearMessages() override;
    const std::optional<std::string>& PushToken() const override { return pushToken_; }
    void FetchMessages() override;
    void ManualRegisterNotification() override;

protected:
    void InitializeService() override;
    void DeinitializeService() override;

private:
    void OnMessageReceived(const MessageData& data);
    void OnTokenReceived(const std::string& token);
    void Unsubscribe();
    // A static call on the class; skipped with a warning once the class was released.
    void CallStatic(const std::string& method, const std::vector<::Engine::Android::JavaValue>& args = {});

    std::shared_ptr<AndroidFirebaseMessagingNativeProxy> androidNative;
    std::unique_ptr<::Engine::Android::JavaClass> javaClass;
    MessageData lastMessageData_ = std::map<std::string, std::string>();
    std::optional<std::string> pushToken_;
};

}  // namespace Vantorin::Firebase::Android
