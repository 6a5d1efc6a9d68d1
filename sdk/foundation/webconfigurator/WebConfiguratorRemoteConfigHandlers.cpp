/*
 * Gets the downloaded config diff applied at start-up and then releases the callbacks waiting for
 * it. One handler uses the web service alone, the other merges the web diff with one from
 * Firebase. Both wait for Core, subscribe to downloaded diffs, start the download, and fall back
 * to the stored diff if it fails. The subscriptions hold weak pointers, so they neither keep a
 * handler alive nor call a destroyed one.
 */
#include "sdk/foundation/webconfigurator/WebConfiguratorRemoteConfigHandlers.h"

#include "platform/storage/Preferences.h"
#include "sdk/foundation/config/ConfigTools.h"
#include "sdk/foundation/core/Core.h"
#include "sdk/foundation/json/Json.h"
#include "sdk/foundation/logging/Log.h"
#include "sdk/foundation/json/PropertyTree.h"
#include "sdk/foundation/webconfigurator/WebConfiguratorService.h"

#include <stdexcept>
#include <utility>

namespace Vantorin::WebConfigurator {

namespace {

// Calls the callbacks waiting now; those that join while they run wait for the next end.
void CallWaiting(std::vector<std::function<void()>>& waiting) {
    // The list is emptied before the loop, because a callback may call Initialize, which appends
    // to it, and appending to a vector being walked can invalidate the iteration.
    auto callbacks = std::exchange(waiting, {});
    for (auto& callback : callbacks)
        if (callback) callback();
}

// An empty diff means there is nothing to apply. Errors are logged and not passed on, so the
// callers still reach the step that marks their side finished.
void PatchPermanently(const std::string& diff) {
    if (diff.empty()) return;
    try {
        ConfigTools::ApplyPatch(diff, true);
    } catch (const std::exception& error) {
        Log::Error(std::string("Cannot apply config diff from Firebase: ") + error.what());
    }
}

// The handler must already be owned by a shared pointer. The returned token is what the caller
// later uses to end the subscription.
template <class Self>
::Engine::EventToken OnCoreInitialized(const std::shared_ptr<Self>& self, void (Self::*method)()) {
    std::weak_ptr<Self> weak = self;
    return Core::InitializationSucceeded().Add([weak, method] {
        if (auto alive = weak.lock()) ((*alive).*method)();
    });
}

}  // namespace

// ---- Web configurator only ----

WebConfiguratorRemoteConfigHandler::~WebConfiguratorRemoteConfigHandler() { Unsubscribe(); }

// These members are static, so all handlers of this type share one loading state and one list of
// waiting callbacks.
void WebConfiguratorRemoteConfigHandler::ResetForTests() {
    isLoadingRemoteConfig = false;
    isRemoteConfigLoaded = false;
    initializationCallback.clear();
}

// Calls made during a download share it: each adds its callback and returns. Once the download has
// ended, another call starts a new one.
void WebConfiguratorRemoteConfigHandler::Initialize(std::function<void()> configDownloadedCallback) {
    if (isLoadingRemoteConfig) {
        Log::Info("Web Configurator Remote Config Handler config download already in progress");
        if (configDownloadedCallback) initializationCallback.push_back(std::move(configDownloadedCallback));
        return;
    }
    Log::Info("Web Configurator Remote Config Handler starting config download");
    if (configDownloadedCallback) initializationCallback.push_back(std::move(configDownloadedCallback));
    // Set before Core is checked, so a second call made while Core is still starting joins the
    // wait and does not subscribe again.
    isLoadingRemoteConfig = true;
    if (Core::IsInitialized()) {
        StartConfigDownloadOnCoreInitialization();
        return;
    }
    // Drops a subscription left from an earlier call, so that one Core start cannot trigger two
    // downloads.
    Core::InitializationSucceeded().Remove(coreInitializedToken_);
    coreInitializedToken_ = OnCoreInitialized(
        shared_from_this(), &WebConfiguratorRemoteConfigHandler::StartConfigDownloadOnCoreInitialization);
}

void WebConfiguratorRemoteConfigHandler::StartConfigDownloadOnCoreInitialization() {
    // The subscription serves one start only; when Initialize came here directly the token has no
    // live subscription behind it.
    Core::InitializationSucceeded().Remove(coreInitializedToken_);
    coreInitializedToken_ = 0;
    const auto webConfigurator = Core::GetService<WebConfiguratorService>();
    if (!webConfigurator) {
        // Nothing will ever answer, so the waiting callbacks are released now.
        Log::Error("Web Configurator Remote Config Handler could not find the Web Configurator service");
        FinishInitialization();
        return;
    }
    service_ = webConfigurator;
    std::weak_ptr<WebConfiguratorRemoteConfigHandler> weak = weak_from_this();
    // Initialize can run more than once, and a second subscription would apply each diff twice.
    webConfigurator->ConfigDiffDownloaded.Remove(diffDownloadedToken_);
    // Subscribed before the download is requested, so a diff reported during that call is not
    // missed. The subscription stays after the download ends, so later diffs are applied too.
    diffDownloadedToken_ = webConfigurator->ConfigDiffDownloaded.Add([weak](std::string diff) {
        if (auto self = weak.lock()) self->OnConfigDiffDownloaded(diff);
    });
    webConfigurator->DownloadConfigDiff([weak](bool success, std::string) {
        if (auto self = weak.lock()) self->OnDownloadCompleted(success);
    });
}

void WebConfiguratorRemoteConfigHandler::OnConfigDiffDownloaded(const std::string& diff) {
    if (const auto webConfigurator = service_.lock()) webConfigurator->ApplyConfigDiff(diff);
}

void WebConfiguratorRemoteConfigHandler::OnDownloadCompleted(bool success) {
    Log::InfoFormat("Web Configurator Remote Config Handler diff download result isSuccess = '{0}'",
                    std::string(success ? "True" : "False"));
    // A successful diff is applied through the download event, so only failure needs work here:
    // the last stored diff is applied instead.
    if (!success) {
        if (const auto webConfigurator = service_.lock())
            webConfigurator->ApplyConfigDiff(webConfigurator->GetLastDownloadedConfigDiff());
    }
    // Set after a failure as well, so it means the attempt is over, not that a new diff arrived.
    // It comes before the callbacks so that they see it.
    isRemoteConfigLoaded = true;
    FinishInitialization();
}

void WebConfiguratorRemoteConfigHandler::FinishInitialization() {
    // Cleared before the callbacks run, so one that calls Initialize starts a new download and
    // does not join the one just ended.
    isLoadingRemoteConfig = false;
    CallWaiting(initializationCallback);
}

// Runs from both Deinitialize and the destructor, so the tokens are zeroed for the second pass. It
// ends the subscriptions only; a download already requested still reports to the handler if it is
// alive.
void WebConfiguratorRemoteConfigHandler::Unsubscribe() {
    Core::InitializationSucceeded().Remove(coreInitializedToken_);
    coreInitializedToken_ = 0;
    if (const auto webConfigurator = service_.lock())
        webConfigurator->ConfigDiffDownloaded.Remove(diffDownloadedToken_);
    diffDownloadedToken_ = 0;
}

void WebConfiguratorRemoteConfigHandler::Deinitialize(std::function<void()> callback) {
    Unsubscribe();
    // Called at once, without waiting for a running download. Callbacks passed to Initialize are
    // not called from here.
    if (callback) callback();
}

// ---- Web configurator and Firebase ----

WebConfiguratorAndFirebaseRemoteConfigHandler::~WebConfiguratorAndFirebaseRemoteConfigHandler() { Unsubscribe(); }

// Preferences are read on the first call only, then the copy in memory answers. An empty string
// stands for no stored diff.
std::string WebConfiguratorAndFirebaseRemoteConfigHandler::LastDownloadedFirebaseConfigDiff() {
    if (!lastFirebaseConfigDiff)
        lastFirebaseConfigDiff = ::Engine::Storage::Preferences::GetString(FirebaseDiffCacheKey, "");
    return *lastFirebaseConfigDiff;
}

// Memory and preferences change together, so this run and the next one start from the same diff.
void WebConfiguratorAndFirebaseRemoteConfigHandler::SetLastDownloadedFirebaseConfigDiff(const std::string& value) {
    lastFirebaseConfigDiff = value;
    ::Engine::Storage::Preferences::SetString(FirebaseDiffCacheKey, value);
}

void WebConfiguratorAndFirebaseRemoteConfigHandler::Initialize(std::function<void()> configDownloadedCallback) {
    if (wasInitialized) {
        Log::Info("Web Configurator and Firebase Remote Config Handler config already initializing");
        if (configDownloadedCallback) initializationCallback.push_back(std::move(configDownloadedCallback));
        return;
    }
    Log::Info("Web Configurator and Firebase Remote Config Handler starting initialization");
    if (configDownloadedCallback) initializationCallback.push_back(std::move(configDownloadedCallback));
    // Set before Core is checked, so calls made while Core is starting only add their callbacks.
    wasInitialized = true;
    if (Core::IsInitialized()) {
        CoreOnInitializationSucceeded();
        return;
    }
    coreInitializedToken_ = OnCoreInitialized(
        shared_from_this(), &WebConfiguratorAndFirebaseRemoteConfigHandler::CoreOnInitializationSucceeded);
}

void WebConfiguratorAndFirebaseRemoteConfigHandler::CoreOnInitializationSucceeded() {
    Core::InitializationSucceeded().Remove(coreInitializedToken_);
    coreInitializedToken_ = 0;
    std::weak_ptr<WebConfiguratorAndFirebaseRemoteConfigHandler> weak = weak_from_this();
    const auto remoteConfig = Core::GetService<Firebase::IFirebaseRemoteConfigService>();
    if (remoteConfig) {
        firebase_ = remoteConfig;
        // Read before the subscription and the fetch, because both lead to a lookup under this
        // key.
        firebaseDiffKey = remoteConfig->GetCoreDiffKey();
        remoteConfig->RemoteConfigUpdated().Remove(remoteConfigUpdatedToken_);
        remoteConfigUpdatedToken_ = remoteConfig->RemoteConfigUpdated().Add(
            [weak](const Firebase::RemoteConfigValues& values, const std::vector<std::string>&) {
                if (auto self = weak.lock()) self->OnRemoteConfigUpdated(values);
            });
    } else {
        Log::Warning(
            "Web Configurator and Firebase remote handler could not find Firebase remote config service. It is "
            "recommended to either install Firebase or use another remote config handler.");
        // No Firebase answer will come; the web side alone decides when start-up is done.
        firebaseConfigDownloadedFinished = true;
    }

    if (const auto webConfigurator = Core::GetService<WebConfiguratorService>()) {
        service_ = webConfigurator;
        webConfigurator->ConfigDiffDownloaded.Remove(diffDownloadedToken_);
        // The diff passed in is ignored: the event serves as a signal, and the merge reads the web
        // diff back from the service.
        diffDownloadedToken_ = webConfigurator->ConfigDiffDownloaded.Add([weak](std::string) {
            if (auto self = weak.lock()) self->OnConfigDiffDownloaded();
        });
        webConfigurator->DownloadConfigDiff([weak](bool success, std::string) {
            if (auto self = weak.lock()) self->OnWebCompleted(success);
        });
    } else {
        Log::Error("Web Configurator and Firebase Remote Config Handler could not find the Web Configurator service");
        // With no web service this side counts as finished, so Firebase's answer alone can release
        // the waiting callbacks.
        webConfigDownloadedFinished = true;
    }

    // The fetch comes last, so an answer given during the call finds the key and the web service
    // already set.
    if (remoteConfig) {
        remoteConfig->FetchRemoteConfig(
            [weak](const Firebase::RemoteConfigValues& values) {
                if (auto self = weak.lock()) self->OnFirebaseFetched(values);
            },
            [weak] {
                if (auto self = weak.lock()) self->OnFirebaseFailed();
            });
    }
    // Needed when both services are absent, since no answer would ever come to release the
    // callbacks. With one side still open it does nothing.
    InitializationFinished();
}

void WebConfiguratorAndFirebaseRemoteConfigHandler::OnFirebaseFetched(
    const Firebase::RemoteConfigValues& remoteConfig) {
    // The order matters: the new diff is stored, then merged and applied, and only then is the
    // side marked finished, so released callbacks see the patched config. If the web download is
    // still running, the merge uses the web diff stored so far.
    ApplyFirebaseConfigDiffCache(remoteConfig);
    PatchWithMergedDiff();
    firebaseConfigDownloadedFinished = true;
    InitializationFinished();
}

void WebConfiguratorAndFirebaseRemoteConfigHandler::OnFirebaseFailed() {
    // A Firebase diff stored earlier, even in a previous run, still takes part in the merge when
    // the fetch fails.
    PatchWithMergedDiff();
    firebaseConfigDownloadedFinished = true;
    InitializationFinished();
}

void WebConfiguratorAndFirebaseRemoteConfigHandler::OnRemoteConfigUpdated(
    const Firebase::RemoteConfigValues& remoteConfig) {
    // An update counts as an answer, so it can finish the Firebase side before the fetch itself
    // reports.
    OnFirebaseFetched(remoteConfig);
}

void WebConfiguratorAndFirebaseRemoteConfigHandler::OnWebCompleted(bool success) {
    // After a success the download event does the applying, so only a failure applies the stored
    // diffs here.
    if (!success) ApplyMergedThroughService();
    webConfigDownloadedFinished = true;
    InitializationFinished();
}

void WebConfiguratorAndFirebaseRemoteConfigHandler::OnConfigDiffDownloaded() { ApplyMergedThroughService(); }

void WebConfiguratorAndFirebaseRemoteConfigHandler::ApplyFirebaseConfigDiffCache(
    const Firebase::RemoteConfigValues& remoteConfig) {
    const auto found = remoteConfig.find(firebaseDiffKey);
    // A missing key keeps the stored diff, whereas a key with an empty value passes the check
    // below and clears it.
    if (found == remoteConfig.end()) return;
    if (!found->second.empty() && !JsonParser::IsCompleteObject(found->second)) {
        Log::Error("Firebase config diff under '" + firebaseDiffKey +
                   "' is not one complete JSON object; the stored diff stays in force");
        return;
    }
    // An unchanged diff is not written to preferences again.
    if (found->second != LastDownloadedFirebaseConfigDiff()) SetLastDownloadedFirebaseConfigDiff(found->second);
}

// Lays the Firebase diff over the web diff. Parsing is needed only when both exist and differ:
// with an empty web diff the Firebase text is returned as it is, and with equal or no Firebase
// text the web diff is.
std::string WebConfiguratorAndFirebaseRemoteConfigHandler::GetMergedConfigDiff() {
    auto webConfigurator = service_.lock();
    // Covers a merge made when the stored weak pointer is unset or its service is gone.
    if (!webConfigurator) webConfigurator = Core::GetService<WebConfiguratorService>();
    const std::string web =
        webConfigurator ? webConfigurator->GetLastDownloadedConfigDiff().value_or("") : std::string();
    const std::string fromFirebase = LastDownloadedFirebaseConfigDiff();
    if (fromFirebase.empty() || fromFirebase == web) return web;
    if (web.empty()) return fromFirebase;
    try {
        const auto merged = Json::GetPropertyTreeFromJson(web);
        const auto overlay = Json::GetPropertyTreeFromJson(fromFirebase);
        // A null tree is turned into an exception so that it ends in the same fallback as a
        // parsing error.
        if (!merged || !overlay) throw std::runtime_error("not a JSON object");
        merged->Update(*overlay);
        return Json::GetJsonFromPropertyTree(*merged);
    } catch (const std::exception& error) {
        // One malformed side must not cost the player the other.
        Log::Error(std::string("Cannot merge the Web Configurator and Firebase config diffs: ") + error.what());
        return web;
    }
}

// Patches the config directly and not through the web service, so a Firebase diff is applied even
// when that service is absent.
void WebConfiguratorAndFirebaseRemoteConfigHandler::PatchWithMergedDiff() { PatchPermanently(GetMergedConfigDiff()); }

void WebConfiguratorAndFirebaseRemoteConfigHandler::ApplyMergedThroughService() {
    if (const auto webConfigurator = service_.lock()) webConfigurator->ApplyConfigDiff(GetMergedConfigDiff());
}

void WebConfiguratorAndFirebaseRemoteConfigHandler::InitializationFinished() {
    // Each side calls this after setting its own flag, so either may finish first: web done with
    // Firebase open returns here, and Firebase's later answer releases the callbacks.
    if (!webConfigDownloadedFinished || !firebaseConfigDownloadedFinished) return;
    CallWaiting(initializationCallback);
}

// Either service may already be gone, so each is locked before its subscription is removed; the
// tokens are zeroed regardless.
void WebConfiguratorAndFirebaseRemoteConfigHandler::Unsubscribe() {
    Core::InitializationSucceeded().Remove(coreInitializedToken_);
    coreInitializedToken_ = 0;
    if (const auto remoteConfig = firebase_.lock())
        remoteConfig->RemoteConfigUpdated().Remove(remoteConfigUpdatedToken_);
    remoteConfigUpdatedToken_ = 0;
    if (const auto webConfigurator = service_.lock())
        webConfigurator->ConfigDiffDownloaded.Remove(diffDownloadedToken_);
    diffDownloadedToken_ = 0;
}

void WebConfiguratorAndFirebaseRemoteConfigHandler::Deinitialize(std::function<void()> callback) {
    Unsubscribe();
    if (callback) callback();
}

}  // namespace Vantorin::WebConfigurator
