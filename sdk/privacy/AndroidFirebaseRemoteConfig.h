#pragma once

#include "platform/android/AndroidBridge.h"
#include "sdk/privacy/NativeFirebaseRemoteConfig.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Vantorin::Firebase::Android {

// One answer of the Android side, read on the platform thread. `error` is set when reading it failed
// part way; what was read before stays.
struct AndroidFetchData {
    bool Fetched = false;
    std::vector<std::pair<std::string, std::string>> ChangedEntries;
    std::vector<std::string> RemovedKeys;
    std::vector<std::string> ChangedKeys;
    std::optional<std::string> error;

    // Reads the Java fetch data; every handle obtained is released, also when a read throws (the
    // exception is passed on).
    static AndroidFetchData Parse(const std::shared_ptr<::Engine::Android::SimulatedObject>& javaObject);
};

// The managed side of "com.vantorin.firebase.remoteconfig.engineproxy.JavaNativeProxy". Answers arrive
// on the platform thread; fetch data is read there and everything else is handed to the main thread.
class AndroidNativeProxy : public INativeProxy<AndroidFetchData> {
public:
    static constexpr const char* ListenerInterface = "com.vantorin.firebase.remoteconfig.engineproxy.JavaNativeProxy";

    AndroidNativeProxy();
    void Build(std::weak_ptr<IFirebaseFetchCallbacksHandler<AndroidFetchData>> handler) override;
    // The listener object handed to the Android side.
    const std::shared_ptr<::Engine::Android::JavaProxy>& Listener() const { return listener_; }

private:
    std::shared_ptr<::Engine::Android::JavaProxy> listener_;
    std::shared_ptr<std::weak_ptr<IFirebaseFetchCallbacksHandler<AndroidFetchData>>> handler;
};

// A proxy over plain text that does nothing; nothing uses it.
class DummyProxy : public INativeProxy<std::string> {
public:
    void Build(std::weak_ptr<IFirebaseFetchCallbacksHandler<std::string>>) override {}
};

// Remote config over the app's "com.vantorin.firebase.remoteconfig.FirebaseRemoteConfigWrapper".
class AndroidFirebaseRemoteConfig : public NativeFirebaseRemoteConfig<AndroidFetchData, AndroidNativeProxy> {
public:
    static constexpr const char* FirebaseRemoteConfigJavaClass =
        "com.vantorin.firebase.remoteconfig.FirebaseRemoteConfigWrapper";
    static constexpr std::int64_t MinimumFetchInterval = 3600;

    void OnValuesUpdated(AndroidFetchData fetchData) override;

protected:
    void OnInitialize(std::shared_ptr<AndroidNativeProxy> proxy) override;
    void OnDeinitialize() override;
    bool ParseDataFromResult(const AndroidFetchData& fetchData) override;
    void NativeFetchCall(bool ignoreCache) override;

private:
    // Shared with the queued fetch calls, which may run after a deinitialisation.
    std::shared_ptr<::Engine::Android::JavaObject> remoteConfigJava;
};

}  // namespace Vantorin::Firebase::Android
