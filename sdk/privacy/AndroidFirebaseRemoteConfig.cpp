/*
 * Turns the answers of the Java remote config wrapper into plain records and applies them to the
 * key-value store that the base class reads. A listener object handed to Java reads the fetch data
 * on the platform thread, then queues the record for the main thread, where the store is changed.
 * Requests go the other way: a fetch is queued for the main thread and made on the Java object
 * opened at initialisation. A failed read or request travels on as an error, so that a waiting
 * fetch still ends.
 */
#include "sdk/privacy/AndroidFirebaseRemoteConfig.h"

#include "sdk/privacy/RemoteConfigEngineBehaviourHostHandler.h"

#include <algorithm>

namespace Vantorin::Firebase::Android {

using ::Engine::Android::JavaClass;
using ::Engine::Android::JavaKind;
using ::Engine::Android::JavaObject;
using ::Engine::Android::JavaValue;
using Handler = IFirebaseFetchCallbacksHandler<AndroidFetchData>;

namespace {

// Each element of a Java list, read by index.
template <class Read>
void WalkList(const JavaObject& list, Read read) {
    const std::int32_t size = list.CallInt("size");
    for (std::int32_t i = 0; i < size; ++i) read(list, i);
}

}  // namespace

// ---- fetch data ----

AndroidFetchData AndroidFetchData::Parse(const std::shared_ptr<::Engine::Android::SimulatedObject>& javaObject) {
    AndroidFetchData data;
    // Handles close as they go out of scope, also when a read throws.
    JavaObject fetchData(javaObject);
    data.Fetched = fetchData.Get("fetched").AsBool();
    const JavaObject changed = fetchData.CallObject("getChangedEntries");
    // A null list counts as no changes: the record keeps its empty vectors and the read goes on.
    if (!changed.IsNull()) {
        WalkList(changed, [&data](const JavaObject& list, std::int32_t i) {
            const JavaObject entry = list.CallObject("get", {JavaValue(i)});
            std::string key = entry.Get("key").AsString();
            std::string value = entry.Get("value").AsString();
            // The key is copied into ChangedKeys before it is moved into the pair; in the other
            // order, ChangedKeys would get a moved-from string.
            data.ChangedKeys.push_back(key);
            data.ChangedEntries.emplace_back(std::move(key), std::move(value));
        });
    }
    const JavaObject removed = fetchData.CallObject("getRemovedEntries");
    if (!removed.IsNull()) {
        WalkList(removed, [&data](const JavaObject& list, std::int32_t i) {
            data.RemovedKeys.push_back(list.CallString("get", {JavaValue(i)}));
        });
    }
    return data;
}

namespace {

// Reads the answer here, on the platform thread; a failure is carried along, so the fetch still ends.
AndroidFetchData ParseOrCarryError(const std::vector<JavaValue>& args, const char* method) {
    // Catching here keeps the exception from travelling back into the Java caller. The failed
    // record is a new one, so Fetched is false and its lists are empty even if Parse had read some
    // entries before it threw.
    try {
        ::Engine::Android::ExpectArguments(method, args, {JavaKind::Object});
        if (args[0].IsNull()) throw std::runtime_error(std::string(method) + ": no fetch data");
        return AndroidFetchData::Parse(args[0].AsObject());
    } catch (const std::exception& e) {
        AndroidFetchData failed;
        failed.error = e.what();
        return failed;
    }
}

}  // namespace

// ---- the listener ----

AndroidNativeProxy::AndroidNativeProxy()
    : listener_(std::make_shared<::Engine::Android::JavaProxy>(ListenerInterface)),
      handler(std::make_shared<std::weak_ptr<Handler>>()) {}

void AndroidNativeProxy::Build(std::weak_ptr<Handler> target) {
    *handler = std::move(target);
    // The Java side keeps the listener; the handlers reach the remote config only through the
    // main thread, and only while it exists.
    const std::weak_ptr<Handler> weak = *handler;
    const auto forward = [weak](const char* name, std::function<void(Handler&)> call) {
        RemoteConfigEngineBehaviourHostHandler::InvokeOnMainThread(
            [weak, call = std::move(call)] {
                // Locked only when the queued work runs, since the handler may have gone in the
                // meantime; the lock then keeps it alive until the call returns.
                if (const auto self = weak.lock()) call(*self);
            },
            name);
        return JavaValue();
    };
    listener_->Implement("InitializeSucceeded", [forward](const std::vector<JavaValue>&) {
        return forward("OnInitializeSucceeded", [](Handler& self) { self.OnInitializeSucceeded(); });
    });
    listener_->Implement("FetchSucceeded", [forward](const std::vector<JavaValue>& args) {
        // Held by a shared pointer so that the const lambda can still move the contents out;
        // captured by value, the record would be copied instead.
        auto data = std::make_shared<AndroidFetchData>(ParseOrCarryError(args, "FetchSucceeded"));
        return forward("OnFetchSucceeded", [data](Handler& self) { self.OnFetchSucceeded(std::move(*data)); });
    });
    listener_->Implement("FetchFailed", [forward](const std::vector<JavaValue>&) {
        return forward("OnFetchFailed", [](Handler& self) { self.OnFetchFailed({}); });
    });
    listener_->Implement("UpdateValues", [forward](const std::vector<JavaValue>& args) {
        auto data = std::make_shared<AndroidFetchData>(ParseOrCarryError(args, "UpdateValues"));
        return forward("OnValuesUpdated", [data](Handler& self) { self.OnValuesUpdated(std::move(*data)); });
    });
}

// ---- the remote config ----

void AndroidFirebaseRemoteConfig::OnInitialize(std::shared_ptr<AndroidNativeProxy> proxy) {
    JavaClass javaClass(FirebaseRemoteConfigJavaClass);
    auto bridge = std::make_shared<JavaObject>(javaClass.CallStaticObject("getInstance"));
    if (bridge->IsNull())
        throw std::runtime_error(std::string(FirebaseRemoteConfigJavaClass) + ".getInstance gave no object");
    // The listener goes in before initialize, so an answer given during that call has somewhere to
    // go.
    bridge->Call("setEngineProxyListener", {JavaValue(proxy->Listener())});
    bridge->Call("initialize", {JavaValue(MinimumFetchInterval)});
    // The previous bridge is released only once its successor is set up; if an earlier step
    // throws, remoteConfigJava keeps what it held.
    if (remoteConfigJava) remoteConfigJava->Dispose();
    remoteConfigJava = std::move(bridge);
}

void AndroidFirebaseRemoteConfig::OnDeinitialize() {
    // The reset makes the weak pointers of queued fetches expire, which sends those fetches down
    // their failure path.
    if (remoteConfigJava) remoteConfigJava->Dispose();
    remoteConfigJava.reset();
}

bool AndroidFirebaseRemoteConfig::ParseDataFromResult(const AndroidFetchData& fetchData) {
    Log::InfoFormat("{0} {1}.", std::string("AndroidFirebaseRemoteConfig"), std::string("ParseDataFromResult"));
    if (fetchData.error) {
        Log::WarningFormat("Firebase Remote Config failed to fetch. Error: {0}", *fetchData.error);
        return false;
    }
    // Nothing new was fetched and values are already held, so they stay. With an empty store the
    // entries are loaded even though Fetched is false.
    if (!fetchData.Fetched && !remoteConfig->empty()) return true;
    // This replaces the store and does not merge: a store of a=1 that receives only b=2 ends as
    // b=2. RemovedKeys is not needed here, because whatever is absent from ChangedEntries is
    // dropped anyway.
    remoteConfig->clear();
    for (const auto& [key, value] : fetchData.ChangedEntries) (*remoteConfig)[key] = value;
    return !remoteConfig->empty();
}

// Merges into the store, unlike ParseDataFromResult. With a=1 and b=2 held, a changed a=5 and a
// removed b leave a=5, and the keys passed on are a and b.
void AndroidFirebaseRemoteConfig::OnValuesUpdated(AndroidFetchData fetchData) {
    if (fetchData.error) Log::WarningFormat("Firebase Remote Config failed to update. Error: {0}", *fetchData.error);
    std::vector<std::string> keys;
    const auto add = [&keys](const std::string& key) {
        if (std::find(keys.begin(), keys.end(), key) == keys.end()) keys.push_back(key);
    };
    for (const auto& [key, value] : fetchData.ChangedEntries) {
        (*remoteConfig)[key] = value;
        add(key);
    }
    // Removals come second, so a key found in both lists ends up erased, and is still listed once.
    for (const auto& key : fetchData.RemovedKeys) {
        remoteConfig->erase(key);
        add(key);
    }
    OnFirebaseRemoteConfigUpdate(keys);
}

void AndroidFirebaseRemoteConfig::NativeFetchCall(bool ignoreCache) {
    std::weak_ptr<AndroidFirebaseRemoteConfig> weak =
        std::static_pointer_cast<AndroidFirebaseRemoteConfig>(shared_from_this());
    // Takes the bridge of this moment. If it is closed or replaced before the queued work runs,
    // the fetch ends as failed and does not move to the new bridge; with no bridge at all the
    // outcome is the same.
    std::weak_ptr<JavaObject> bridge = remoteConfigJava;
    RemoteConfigEngineBehaviourHostHandler::InvokeOnMainThread(
        [weak, bridge, ignoreCache] {
            const auto self = weak.lock();
            if (!self) return;
            try {
                const auto java = bridge.lock();
                if (!java || java->IsNull()) throw std::runtime_error("the remote config bridge is not open");
                java->Call("fetch", {JavaValue(ignoreCache)});
            } catch (const std::exception& e) {
                // A fetch that never reaches the Android side must still end.
                self->OnFetchFailed(std::string("Firebase Remote Config fetch could not be requested: ") + e.what());
            }
        },
        "fetch");
}

}  // namespace Vantorin::Firebase::Android
