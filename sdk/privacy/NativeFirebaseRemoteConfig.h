/*
 * Fetches remote configuration values into one shared map and reports the outcome through events,
 * callbacks or an awaited task. The event and callback forms build on the awaited one, which joins
 * the open fetch operation or starts a new one, after the consent decision if so configured. The
 * platform answers through OnFetchSucceeded or OnFetchFailed, which update the map and signal that
 * operation. Initialize has to come before the first fetch, because it reads the consent setting
 * and connects the platform's listener.
 */
#pragma once

#include "platform/core/Application.h"
#include "platform/storage/Preferences.h"
#include "sdk/contracts/IConsentService.h"
#include "sdk/foundation/config/Config.h"
#include "sdk/foundation/core/Core.h"
#include "sdk/foundation/core/EngineBehaviourHostService.h"
#include "sdk/foundation/logging/Log.h"
#include "sdk/privacy/FirebaseAsyncFetchOperation.h"
#include "sdk/privacy/FirebaseRemoteConfigConfigNode.h"
#include "sdk/privacy/FirebaseService.h"
#include "sdk/privacy/IFirebaseRemoteConfig.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Vantorin::Firebase {

// The platform-neutral remote config over one platform's fetch data and listener: joined fetch
// operations, the wait for the Firebase consent, the forced fetch after an application update and
// the tester's override values. Platforms add the native fetch and how their fetch data fills the
// map. Main thread; the platform's answers reach it through the main-thread hand-over.
//
// Held by a shared pointer (the shared implementation lives for the process); its asynchronous steps
// hold it weakly and end quietly once it is gone.
template <class TFetchData, class TProxy>
class NativeFirebaseRemoteConfig : public IFirebaseRemoteConfig,
                                   public IFirebaseFetchCallbacksHandler<TFetchData>,
                                   public std::enable_shared_from_this<NativeFirebaseRemoteConfig<TFetchData, TProxy>> {
public:
    using Config = std::shared_ptr<const RemoteConfigValues>;
    static constexpr const char* PreLog = "[FirebaseRemoteConfig]";
    // The key is stored on devices. Renaming it loses the remembered version, so installs with the
    // forced fetch enabled would bypass the cache once more.
    static constexpr const char* LastForcedFetchApplicationVersionPrefsKey =
        "firebaseRemoteConfig_lastForcedFetchApplicationVersion";

    // The events are subscribed with a plain this, so the handlers must be removed before the
    // object's memory goes away.
    ~NativeFirebaseRemoteConfig() override { Unsubscribe(); }

    ::Engine::Event<>& FirebaseRemoteConfigInitializedSuccessful() override { return initializedSuccessful_; }
    ::Engine::Event<const RemoteConfigValues&>& RemoteConfigLoadingSucceeded() override { return loadingSucceeded_; }
    ::Engine::Event<>& RemoteConfigLoadingFailed() override { return loadingFailed_; }
    ::Engine::Event<const RemoteConfigValues&, const std::vector<std::string>&>& RemoteConfigUpdated() override {
        return updated_;
    }

    bool IsRemoteConfigInitialized() const override { return isRemoteConfigInitialized_; }
    // Loaded means the map has entries, whatever their source: override values alone make this
    // true, and Deinitialize does not empty the map.
    bool IsRemoteConfigLoaded() const override { return !remoteConfig->empty(); }
    bool IsInitialized() const override { return isInitialized_; }
    // Also true while an operation still waits for the consent decision, before the native call
    // was made.
    bool IsFetching() const override { return asyncFetchOperation && !asyncFetchOperation->IsCompleted(); }
    const RemoteConfigValues& RemoteConfig() const override { return *remoteConfig; }
    // The operation of the current or last fetch, none before the first.
    std::shared_ptr<FirebaseAsyncFetchOperation> CurrentFetchOperation() const { return asyncFetchOperation; }

    // ---- lifecycle ----

    void Initialize() override {
        // The flag is set by OnInitializeSucceeded, not here. On a platform that confirms later, a
        // second call before the confirmation runs the whole method again.
        if (isInitialized_) return;
        if (Core::IsInitialized()) {
            SubscribeToApplicationQuit();
        } else {
            // Removing first keeps a single subscription if Initialize runs again before Core is
            // ready.
            Core::InitializationSucceeded().Remove(this, &NativeFirebaseRemoteConfig::OnCoreInitializationSucceeded);
            Core::InitializationSucceeded().Add(this, &NativeFirebaseRemoteConfig::OnCoreInitializationSucceeded);
        }
        // Called for its side effect: it remembers the consent source early. The returned pointer
        // is not needed yet.
        ConsentSource();
        // Copied once, so a fetch made before this line sees the default false and does not wait
        // for consent.
        delayFetchUntilConsent = ConfigNode()->delayFetchUntilConsent;
        auto proxy = std::make_shared<TProxy>();
        // Needs an object already owned by a shared pointer; otherwise shared_from_this throws
        // std::bad_weak_ptr. This is also why the work cannot move into the constructor.
        proxy->Build(std::weak_ptr<IFirebaseFetchCallbacksHandler<TFetchData>>(this->shared_from_this()));
        OnInitialize(proxy);
    }

    void Deinitialize() override {
        // The running fetch is cancelled first, while the object still counts as initialised. The
        // map is left as it is, so RemoteConfig keeps returning the last values.
        CancelFetchOperation();
        if (const auto host = quitHost_.lock())
            host->ApplicationQuit().Remove(this, &NativeFirebaseRemoteConfig::CancelFetchOperation);
        quitHost_.reset();
        isRemoteConfigInitialized_ = false;
        isInitialized_ = false;
        OnDeinitialize();
    }

    void OnInitializeSucceeded() override {
        Log::InfoFormat("{0} {1}.", std::string(PreLog), std::string("OnInitializeSucceeded"));
        // Both flags are set before the event, so a subscriber that asks for the state or starts a
        // fetch from its handler already sees an initialised object.
        isRemoteConfigInitialized_ = true;
        isInitialized_ = true;
        initializedSuccessful_.Raise();
    }

    // Cancels a running fetch: awaiters get null, no callback runs.
    void CancelFetchOperation() {
        if (asyncFetchOperation) asyncFetchOperation->Cancel();
    }

    // ---- fetching ----

    void FetchRemoteConfig() override {
        Log::InfoFormat("{0} {1}.", std::string(PreLog), std::string("FetchRemoteConfig"));
        if (InEditorWithFetchDisabled()) {
            Log::WarningFormat(
                "{0} {1} Remote config is disabled in the editor. Will return override values only (if enabled).",
                std::string(PreLog), std::string("FetchRemoteConfig"));
            // No native call is made in this mode, so the overrides are written here and both
            // events are raised before the method returns. The list of changed keys is empty.
            ChekUseOverrideValues();
            loadingSucceeded_.Raise(*remoteConfig);
            updated_.Raise(*remoteConfig, {});
            return;
        }
        // The task is not awaited by the caller; FinishObsoleteFetch turns its end into the
        // succeeded or failed event and logs a fault.
        FinishObsoleteFetch(this->weak_from_this(), FetchRemoteConfigAsync()).Forget();
    }

    void FetchRemoteConfig(RemoteConfigSuccessCallback successCallback,
                           RemoteConfigFailCallback failCallback) override {
        if (InEditorWithFetchDisabled()) {
            Log::InfoFormat(
                "{0} {1} returning an empty dictionary immediately as we are in editor and remote config fetch is "
                "disabled",
                std::string(PreLog), std::string("FetchRemoteConfig"));
            // This form answers through the success callback at once, with the shared map after
            // overrides, and raises no events.
            ChekUseOverrideValues();
            if (successCallback) successCallback(*remoteConfig);
            return;
        }
        Log::InfoFormat("{0} {1}.", std::string(PreLog), std::string("FetchRemoteConfig"));
        // Callbacks are attached before the start, so an answer that comes immediately still
        // reaches them. If a fetch is already open, they join its operation and no second native
        // call is made for them.
        const auto operation = PrepareFetchOperation();
        if (successCallback) operation->Succeeded().Add(std::move(successCallback));
        if (failCallback) operation->Failed().Add(std::move(failCallback));
        // Run here, on the main thread: the consent check and the wait's subscription cannot miss a
        // decision made between them.
        if (!operation->IsRunning()) FetchForCallbacks(this->weak_from_this(), operation).Forget();
    }

    ::Engine::Task<Config> FetchRemoteConfigAsync() override {
        // Declared outside the try block so that the handler below can still reach the operation
        // and fail it.
        std::shared_ptr<FirebaseAsyncFetchOperation> operation;
        try {
            // The awaited form hands out a new empty map here, not the shared one, so override
            // values are not in it.
            if (InEditorWithFetchDisabled())
                return ::Engine::Tasks::FromResult(Config(std::make_shared<const RemoteConfigValues>()));
            operation = PrepareFetchOperation();
            // Callers that arrive during a running fetch share its task, and with it the same
            // result.
            if (operation->IsRunning()) return operation->Task();
            Log::InfoFormat("{0} Called {1}.", std::string(PreLog), std::string("FetchRemoteConfigAsync"));
            // The wait concerns whether consent was asked for, not whether it was given. The
            // editor skips it.
            if (delayFetchUntilConsent && !InEditor() && !IsConsentDecided())
                return StartAfterConsent(this->weak_from_this(), operation, WaitForConsent());
            operation->Start();
            return operation->Task();
        } catch (...) {
            // The operation must not stay open for later fetches to join: whoever joined it fails too.
            if (operation && !operation->IsCompleted()) operation->SignalFail();
            return ::Engine::Tasks::FromException<Config>(std::current_exception());
        }
    }

    // ---- answers of the platform (main thread) ----

    void OnFetchSucceeded(TFetchData fetchData) override {
        Log::InfoFormat("{0} {1}.", std::string(PreLog), std::string("OnFetchSucceeded"));
        // Parsing comes first because it fills the map. If it fails, the application version is
        // not remembered, so a forced fetch will be forced again next time.
        const bool parsed = ParseDataFromResult(fetchData);
        // The local copy keeps this operation alive while its callbacks run, even if one of them
        // starts a new fetch that replaces the member.
        const auto operation = asyncFetchOperation;
        if (!parsed) {
            if (operation) operation->SignalFail();
            return;
        }
        if (ignoreCacheForCurrentFetch) RememberApplicationVersionAfterForcedFetch();
        // Runs after parsing so that overrides win: with a fetched value of 1 and an enabled
        // override of 2 for the same key, awaiters and callbacks see 2.
        ChekUseOverrideValues();
        if (operation) operation->SignalSuccess(remoteConfig);
    }

    void OnFetchFailed(std::string error) override {
        Log::ErrorFormat("{0} {1}.", std::string(PreLog), std::string("OnFetchFailed"));
        if (!error.empty()) Log::Error(error);
        // The stored version stays untouched on failure, so a fetch forced by an application
        // update is tried again with the cache ignored.
        if (asyncFetchOperation) asyncFetchOperation->SignalFail();
    }

    // Does nothing by default. A platform with live updates overrides it and can report them
    // through OnFirebaseRemoteConfigUpdate.
    void OnValuesUpdated(TFetchData) override {}

    // Writes the enabled overrides over the map when the node and the stored switch allow them.
    void ChekUseOverrideValues() {
        const auto node = ConfigNode();
        if (!node->UseOverrideValues()) return;
        int written = 0;
        // Entries with the same key overwrite each other and the last one wins, while the counter
        // counts entries: two enabled entries for one key log 2 but leave one value. Running this
        // again over the same map is harmless, as it assigns the same values.
        for (const auto& entry : node->overrideValues) {
            if (entry.key.empty() || !entry.Enabled()) continue;
            (*remoteConfig)[entry.key] = entry.value;
            ++written;
        }
        Log::InfoFormat("{0} Loaded {1} override values.", std::string(PreLog), std::to_string(written));
    }

protected:
    // The base reports success at once; a platform opens its bridge and waits for its confirmation.
    virtual void OnInitialize(std::shared_ptr<TProxy>) { OnInitializeSucceeded(); }
    // Called after the flags are cleared, so a platform that closes its bridge here already sees
    // IsInitialized as false.
    virtual void OnDeinitialize() {}
    // Fills the map from the answer; false when the fetch counts as failed.
    virtual bool ParseDataFromResult(const TFetchData& fetchData) = 0;
    // An implementation has to end in OnFetchSucceeded or OnFetchFailed. Unless it is cancelled,
    // an operation without an answer stays open and later fetches join it instead of asking again.
    virtual void NativeFetchCall(bool ignoreCache) = 0;

    // Does not write the map: a platform updates it first and then passes the keys that changed,
    // since subscribers receive the map as it is now.
    void OnFirebaseRemoteConfigUpdate(const std::vector<std::string>& changedKeys) {
        Log::InfoFormat("{0} {1}.", std::string(PreLog), std::string("OnFirebaseRemoteConfigUpdate"));
        updated_.Raise(*remoteConfig, changedKeys);
    }

    std::shared_ptr<Configuration::FirebaseRemoteConfigConfigNode> ConfigNode() {
        using Node = Configuration::FirebaseRemoteConfigConfigNode;
        // The first node is kept for the object's life. If Core has no configuration at that
        // moment, the default node stays in use even when one arrives later.
        if (!configNode) {
            const auto config = Core::Config();
            configNode = config ? config->GetDeserializedPropertyTree<Node>(Node::ConfigKey) : std::make_shared<Node>();
        }
        return configNode;
    }

    // One map for the implementation's whole life: every result handed out is this map.
    const std::shared_ptr<RemoteConfigValues> remoteConfig = std::make_shared<RemoteConfigValues>();

private:
    using Self = NativeFirebaseRemoteConfig<TFetchData, TProxy>;

    static bool InEditor() { return ::Engine::Application::isEditor(); }
    bool InEditorWithFetchDisabled() {
        return InEditor() && ConfigNode()->remoteConfigEditorMode == Configuration::RemoteConfigEditorMode::Disabled;
    }

    // The deferred half of Initialize: the host service is looked up once Core has finished
    // starting.
    void OnCoreInitializationSucceeded() { SubscribeToApplicationQuit(); }

    void SubscribeToApplicationQuit() {
        const auto host = Core::GetService<Engine::IEngineBehaviourHostService>();
        // Without a ready host there is no subscription, and a fetch is then not cancelled by the
        // application quitting.
        if (!host || !host->IsInitialized()) return;
        // Initialize can run again after Deinitialize or before a confirmation, so the old handler
        // is removed to avoid being called twice.
        if (const auto previous = quitHost_.lock())
            previous->ApplicationQuit().Remove(this, &Self::CancelFetchOperation);
        host->ApplicationQuit().Add(this, &Self::CancelFetchOperation);
        quitHost_ = host;
    }

    std::shared_ptr<FirebaseAsyncFetchOperation> PrepareFetchOperation() {
        // An open operation is returned even if it has not started, which lets callers gather on
        // one that still waits for consent.
        if (asyncFetchOperation && !asyncFetchOperation->IsCompleted()) return asyncFetchOperation;
        // Decided once per operation, so the native call and the later decision to store the
        // version use the same answer.
        const bool ignoreCache = ShouldIgnoreCacheAfterApplicationUpdate();
        ignoreCacheForCurrentFetch = ignoreCache;
        // This object owns the operation, so a strong pointer in its step would form a cycle and
        // neither would be freed.
        std::weak_ptr<Self> weak = this->weak_from_this();
        asyncFetchOperation = std::make_shared<FirebaseAsyncFetchOperation>([weak, ignoreCache] {
            if (const auto self = weak.lock()) self->NativeFetchCall(ignoreCache);
        });
        return asyncFetchOperation;
    }

    // Compares the running version with the one stored after the last forced fetch. With 1.4.0
    // stored and 1.5.0 running it returns true; once a parsed answer has stored 1.5.0 it returns
    // false until the next update.
    bool ShouldIgnoreCacheAfterApplicationUpdate() {
        if (InEditor() || !ConfigNode()->forceFetchAfterApplicationUpdate) return false;
        const std::string version = ::Engine::Application::version();
        if (version.empty()) {
            Log::WarningFormat(
                "{0} Cannot force fetch after application update because the current application version is empty.",
                std::string(PreLog));
            return false;
        }
        if (::Engine::Storage::Preferences::GetString(LastForcedFetchApplicationVersionPrefsKey, "") == version)
            return false;
        Log::InfoFormat("{0} Ignoring cached Remote Config values for application version '{1}'.", std::string(PreLog),
                        version);
        return true;
    }

    void RememberApplicationVersionAfterForcedFetch() {
        const std::string version = ::Engine::Application::version();
        ::Engine::Storage::Preferences::SetString(LastForcedFetchApplicationVersionPrefsKey, version);
        // A failed save is logged but does not fail the fetch, since the values have already
        // arrived.
        if (auto status = ::Engine::Storage::Preferences::Save(); !status)
            Log::WarningFormat("{0} Could not store the forced fetch's version: {1}", std::string(PreLog),
                               status.Error());
        ignoreCacheForCurrentFetch = false;
        Log::InfoFormat("{0} Forced fetch completed for application version '{1}'.", std::string(PreLog), version);
    }

    // ---- consent ----

    // The Firebase analytics service once Core has made it. Before that the shared analytics
    // implementation stands in: the service's consent flag and event are that implementation's.
    std::shared_ptr<Privacy::IConsentConsumer> ConsentSource() {
        if (auto fromService =
                std::dynamic_pointer_cast<Privacy::IConsentConsumer>(Core::GetService<IFirebaseService>())) {
            firebaseConsentConsumer = fromService;
            return fromService;
        }
        if (auto known = firebaseConsentConsumer.lock()) return known;
        try {
            auto implementation = std::dynamic_pointer_cast<Privacy::IConsentConsumer>(FirebaseWrapper::Firebase());
            firebaseConsentConsumer = implementation;
            return implementation;
        } catch (const std::exception& e) {
            Log::WarningFormat("{0} No Firebase consent source: {1}", std::string(PreLog), std::string(e.what()));
            // Null is a valid answer: IsConsentDecided treats it as decided, so a fetch goes ahead
            // without a consent source.
            return nullptr;
        }
    }

    bool IsConsentDecided() {
        const auto source = ConsentSource();
        // Without analytics there is no consent to wait for.
        return !source || source->HasAskedForConsent();
    }

    ::Engine::Task<bool> WaitForConsent() {
        // All waiting fetches share one completion source, so the consent event is subscribed once
        // however many callers wait.
        if (!consentTaskCompletionSource) {
            consentTaskCompletionSource.emplace();
            if (const auto source = ConsentSource()) {
                // Remembers the exact object subscribed to. ConsentSource may return a different
                // one later, and removing the handler from that one would leave this subscription
                // behind.
                consentWaitSource_ = source;
                source->HasConsentChanged().Add(this, &Self::StartFetchOperationOnHasConsentChanged);
            }
            Log::WarningFormat("{0} Waiting for consent. Fetch will be started when consent is granted.",
                               std::string(PreLog));
        }
        return consentTaskCompletionSource->Task();
    }

    // The bool is ignored: the wait ends once HasAskedForConsent is true, whatever the answer was.
    // It also ends if the source no longer exists.
    void StartFetchOperationOnHasConsentChanged(bool) {
        const auto source = consentWaitSource_.lock();
        if (source && !source->HasAskedForConsent()) return;
        if (source) source->HasConsentChanged().Remove(this, &Self::StartFetchOperationOnHasConsentChanged);
        consentWaitSource_.reset();
        // Moved out before completing, because a resumed waiter may begin a new wait at once. The
        // reset is needed too: a moved-from optional still holds a value, and WaitForConsent would
        // take it for an open wait.
        auto wait = std::move(consentTaskCompletionSource);
        consentTaskCompletionSource.reset();
        if (wait) wait->TrySetResult(true);
    }

    void Unsubscribe() {
        Core::InitializationSucceeded().Remove(this, &Self::OnCoreInitializationSucceeded);
        if (const auto host = quitHost_.lock()) host->ApplicationQuit().Remove(this, &Self::CancelFetchOperation);
        if (const auto source = consentWaitSource_.lock())
            source->HasConsentChanged().Remove(this, &Self::StartFetchOperationOnHasConsentChanged);
    }

    // ---- asynchronous steps ----

    static ::Engine::Task<Config> StartAfterConsent(std::weak_ptr<Self> weak,
                                                    std::shared_ptr<FirebaseAsyncFetchOperation> operation,
                                                    ::Engine::Task<bool> consent) {
        (void)co_await consent;
        // The weak pointer is checked again after the suspension, as the object may have been
        // destroyed meanwhile; the awaiter then gets null.
        if (weak.expired()) co_return nullptr;
        try {
            operation->Start();
        } catch (...) {
            // Callers who joined the operation learn of the fault through its failed state, while
            // this coroutine's own awaiter gets the exception.
            if (!operation->IsCompleted()) operation->SignalFail();
            throw;
        }
        auto result = co_await operation->Task();
        co_return result;
    }

    // The callback form: a fault ends the fetch as failed, so its fail callbacks run and the next
    // fetch starts afresh instead of joining one that never ends.
    static ::Engine::Task<> FetchForCallbacks(std::weak_ptr<Self> weak,
                                              std::shared_ptr<FirebaseAsyncFetchOperation> operation) {
        std::exception_ptr failure;
        try {
            const auto self = weak.lock();
            if (!self) co_return;
            auto fetch = self->FetchRemoteConfigAsync();
            (void)co_await fetch;
        } catch (...) {
            failure = std::current_exception();
        }
        // Without a fault nothing is left to do here, because the callbacks hang on the operation
        // and follow its own signal.
        if (!failure) co_return;
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception& e) {
            Log::ErrorFormat("{0} {1} failed: {2}", std::string(PreLog), std::string("FetchRemoteConfig"),
                             std::string(e.what()));
        }
        operation->SignalFail();
    }

    static ::Engine::Task<> FinishObsoleteFetch(std::weak_ptr<Self> weak, ::Engine::Task<Config> fetch) {
        Config config;
        try {
            // If this throws, config stays null and the code below takes the failed branch, so
            // subscribers still get an event.
            config = co_await fetch;
        } catch (const std::exception& e) {
            Log::ErrorFormat("{0} {1} failed: {2}", std::string(PreLog), std::string("FetchRemoteConfig"),
                             std::string(e.what()));
        }
        const auto self = weak.lock();
        if (!self) co_return;
        const auto operation = self->asyncFetchOperation;
        // A cancelled fetch gives its awaiters null, so it ends in RemoteConfigLoadingFailed. On
        // success just RemoteConfigLoadingSucceeded is raised, not RemoteConfigUpdated as in the
        // editor's disabled mode.
        if (config && operation && operation->Status() == FetchStatus::Success) {
            self->ChekUseOverrideValues();
            Log::InfoFormat("{0} {1}.", std::string(PreLog), std::string("OnFirebaseRemoteConfigFetchSuccessful"));
            self->loadingSucceeded_.Raise(*self->remoteConfig);
        } else {
            Log::InfoFormat("{0} {1}.", std::string(PreLog), std::string("OnFirebaseRemoteConfigFetchFailed"));
            self->loadingFailed_.Raise();
        }
    }

    // Kept after it completes, since its status is read afterwards; the next fetch replaces it.
    std::shared_ptr<FirebaseAsyncFetchOperation> asyncFetchOperation;
    bool delayFetchUntilConsent = false;
    std::weak_ptr<Privacy::IConsentConsumer> firebaseConsentConsumer;
    // The source whose event is subscribed, set just while a wait is open; firebaseConsentConsumer
    // may point elsewhere by then.
    std::weak_ptr<Privacy::IConsentConsumer> consentWaitSource_;
    std::optional<::Engine::TaskCompletionSource<bool>> consentTaskCompletionSource;
    // Belongs to the latest operation: set when it is created and cleared once the version is
    // remembered.
    bool ignoreCacheForCurrentFetch = false;
    ::Engine::Event<> initializedSuccessful_;
    ::Engine::Event<const RemoteConfigValues&> loadingSucceeded_;
    ::Engine::Event<> loadingFailed_;
    ::Engine::Event<const RemoteConfigValues&, const std::vector<std::string>&> updated_;
    bool isRemoteConfigInitialized_ = false;
    bool isInitialized_ = false;
    std::shared_ptr<Configuration::FirebaseRemoteConfigConfigNode> configNode;
    std::weak_ptr<Engine::IEngineBehaviourHostService> quitHost_;
};

}  // namespace Vantorin::Firebase
