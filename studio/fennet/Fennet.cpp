/*
 * Keeps the SDK's run-time state in one static object and forwards the public functions to the
 * managers held there. Initialize subscribes OnDownloadConfigCompleted and starts a download; when
 * that ends, the handler parses the configuration, builds the networks system, the content manager
 * and the cross-promotion manager, starts FennetAdsManager and raises OnInitializationCompleted.
 * Before that, the queries that depend on a manager find a null pointer and answer with an empty
 * list, false, null or a default value. Metadata is read from and written to the configuration in
 * memory.
 */
#include "studio/fennet/Fennet.h"

#include "platform/core/Debug.h"
#include "platform/core/Ref.h"
#include "platform/core/SceneObject.h"
#include "platform/core/SystemBrowser.h"
#include "platform/runtime/Format.h"
#include "studio/dialogs/Messages.h"
#include "studio/dialogs/NativeMessagesEvents.h"
#include "platform/services/MaxSdk.h"
#include "studio/fennet/AdsNetworkApplovinMaxSdk.h"
#include "studio/fennet/ConfigurationDownloader.h"
#include "studio/fennet/ConfigurationParser.h"
#include "studio/fennet/ContentManager.h"
#include "studio/fennet/FennetAdsManager.h"
#include "studio/fennet/FennetCoroutineRunner.h"
#include "studio/fennet/FennetDataDownloader.h"
#include "studio/fennet/FennetSettings.h"
#include "studio/fennet/Logger.h"

#include <algorithm>

namespace Fennet {

Engine::Event<bool> OnInitializationCompleted;
Engine::Event<> OnContentDownloaded;
Engine::Event<> OnCrossPromoReady;

namespace {
using Utils::Logger;

// The three managers stay null until a configuration has been parsed, and the functions below test
// for that before each use. _configuration is filled earlier, after a failed download too, so its
// presence says nothing about success.
struct State {
    std::optional<Configuration> _configuration;
    std::unique_ptr<Ads::AdsNetworksSystem> _adsNetworksSystem;
    std::unique_ptr<ContentManager> _contentManager;
    std::shared_ptr<CrossPromoManager> _crossPromoManager;
    bool Initialized = false;
    bool DebugMode = false;
    bool IsAgeRestrictedUser = false;
    Engine::Ref<EngineBehaviours::FennetDataDownloader> _dataDownloader;
    Engine::Ref<EngineBehaviours::FennetCoroutineRunner> _coroutineRunner;
};
struct EndpointOverrides {
    std::optional<std::string> configUrlTemplate;
    std::optional<std::string> contentPathTemplate;
};
// Kept apart from State because these templates are chosen by the tests and not by a download;
// ResetForTests clears both.
EndpointOverrides& Endpoints() {
    static EndpointOverrides endpoints;
    return endpoints;
}
// A function-local static is built on the first call, so code that runs during static
// initialisation elsewhere can use it as well.
State& S() {
    static State state;
    return state;
}

template <class T>
T& MadeOnDemand(Engine::Ref<T>& ref, std::string_view name) {
    // An empty Ref covers the first use as well as an object destroyed since, so callers do better
    // to ask again than to keep the returned reference for long.
    if (!ref) {
        auto& object = Engine::SceneObject::Create(name);
        ref = &object.AddComponent<T>();
        Engine::Object::KeepAcrossSceneLoads(object);
    }
    return *ref;
}

// Null stands both for no configuration and for a configuration without a metadata list. The
// pointer leads into S()._configuration, so it must not be kept across OnDownloadConfigCompleted,
// which replaces that object.
const std::vector<MetadataEntry>* Metadata() {
    auto& configuration = S()._configuration;
    return configuration && configuration->Metadata ? &*configuration->Metadata : nullptr;
}

// Looks both managers up at the time of the call instead of capturing them, so a call after
// ResetForTests finds null and does nothing.
void FeedCrossPromotion() {
    if (S()._crossPromoManager && S()._contentManager)
        S()._crossPromoManager->FeedWithAssets(S()._contentManager->GetAllAssets());
}

// The privacy dialog's button handler; one object, so each call of ShowGdprWindow subscribes it once more.
void OnGdprButtonPressed(std::int32_t index) {
    Engine::Debug::Log("OnDialogButton Pressed: " + std::to_string(index));
    // Index 0 is the first label given to ShowDialog, "Privacy Policy"; any other index is just
    // logged.
    if (index == 0) Engine::SystemBrowser::OpenUrl(FennetSettings::PrivacyPolicyURL);
}
}  // namespace

namespace Detail {
// Defined here so that the GetMetadataValue template in the header can log without including the
// logger.
void LogMetadataConvertingError(const std::exception& error) {
    Logger::Error(Engine::Format("GetMetadataValue converting error: {0}", error.what()));
}
}  // namespace Detail

bool Initialize(const std::string& appKey, bool debugMode) {
    S().DebugMode = debugMode;
    // Subscribed before the download starts, so a result delivered at once is heard too.
    ConfigurationDownloader::OnDownloadConfigCompleted.Add(&Fennet::OnDownloadConfigCompleted);
    if (debugMode)
        ConfigurationDownloader::DownloadFromUrl(appKey);
    else
        ConfigurationDownloader::Download(appKey);
    // False in every case and no sign of failure: callers learn the outcome from
    // OnInitializationCompleted.
    return false;
}

void OnDownloadConfigCompleted(const DownloadConfigResult& result) {
    auto& s = S();
    // Replaces the earlier configuration before the result is examined, so values set through
    // SetMetadataValue are gone after any new download, even a failed one.
    s._configuration.emplace();
    if (!result.Success) {
        Logger::Error("couldn't download any config. default behaviour is enabled.");
        // Run on failure too, because it starts Ads::AdsManager, which serves ads without a
        // configuration.
        FennetAdsManager::Initialize();
        OnInitializationCompleted.Raise(false);
        return;
    }
    Logger::Info(WriteConfigurationJson(result.ConfigurationJson));
    const bool parsed = ConfigurationParser::Parse(result.ConfigurationJson, *s._configuration);
    if (parsed) {
        // A configuration without a network list still gets a system, built from an empty vector,
        // so later calls reach an object rather than the null branch.
        s._adsNetworksSystem = std::make_unique<Ads::AdsNetworksSystem>(
            s._configuration->AdsNetworks.value_or(std::vector<AdsNetworkInfo>{}));
        s._contentManager = std::make_unique<ContentManager>(s._configuration->Content);
        // Handlers are attached to both managers before Process is called, so an event raised from
        // inside it is not lost.
        s._contentManager->OnContentDownloaded.Add([] { OnContentDownloaded.Raise(); });
        s._crossPromoManager = std::make_shared<CrossPromoManager>();
        s._crossPromoManager->OnInitialized.Add([] { OnCrossPromoReady.Raise(); });
        s._contentManager->OnContentDownloaded.Add(&FeedCrossPromotion);
        s._contentManager->Process();
        Logger::Info("successfully initialized");
        // Must be set before FennetAdsManager::Initialize runs below, which stops early while
        // Fennet::Initialized() is false.
        s.Initialized = true;
    } else {
        Logger::Error("couldn't parse configuration json object!");
    }
    FennetAdsManager::Initialize();
    // Raised last, so a handler that asks for an ad straight away meets an ads manager that has
    // already been started.
    OnInitializationCompleted.Raise(parsed);
}

void SetIsAgeRestrictedUser(bool value) { S().IsAgeRestrictedUser = value; }
bool Initialized() { return S().Initialized; }
bool DebugMode() { return S().DebugMode; }
bool IsAgeRestrictedUser() { return S().IsAgeRestrictedUser; }
bool EnableInfoLogs() { return Logger::EnableInfos; }
void SetEnableInfoLogs(bool enabled) { Logger::EnableInfos = enabled; }
bool EnableErrorLogs() { return Logger::EnableErrors; }
void SetEnableErrorLogs(bool enabled) { Logger::EnableErrors = enabled; }

std::optional<std::string> AppKey() {
    if (!S()._configuration) return std::string();
    return S()._configuration->ApplicationKey;
}

bool IsContentManagerReady() { return static_cast<bool>(S()._contentManager); }
bool CrossPromoInitialized() { return S()._crossPromoManager && S()._crossPromoManager->Ready(); }

EngineBehaviours::FennetDataDownloader& DataDownloader() {
    return MadeOnDemand(S()._dataDownloader, "[FennetDataDownloader]");
}

EngineBehaviours::FennetCoroutineRunner& CoroutineRunner() {
    return MadeOnDemand(S()._coroutineRunner, "[FennetCoroutineRunner]");
}

bool HasMetadataKey(const std::string& key) {
    const auto* metadata = Metadata();
    return metadata &&
           std::any_of(metadata->begin(), metadata->end(), [&](const MetadataEntry& e) { return e.Key == key; });
}

// With duplicate keys the first entry wins, the same one SetMetadataValue changes, so a written
// value is the one read back.
std::optional<std::string> GetMetadataValueRaw(const std::string& key) {
    if (const auto* metadata = Metadata())
        for (const MetadataEntry& entry : *metadata)
            if (entry.Key == key) return entry.Value;
    return std::nullopt;
}

void SetMetadataValue(const std::string& key, const std::string& value) {
    auto& configuration = S()._configuration;
    // Without a metadata list the value is dropped silently; no list is made for it.
    if (!configuration || !configuration->Metadata) return;
    for (MetadataEntry& entry : *configuration->Metadata)
        if (entry.Key == key) {
            entry.Value = value;
            return;
        }
    configuration->Metadata->push_back({key, value});
}

std::vector<Ads::SupportedAdsType> SupportedAdsTypes() {
    return S()._adsNetworksSystem ? S()._adsNetworksSystem->SupportedAdsTypes() : std::vector<Ads::SupportedAdsType>{};
}

std::vector<Ads::SupportedAdsNetwork> SupportedAdsNetworks() {
    return S()._adsNetworksSystem ? S()._adsNetworksSystem->SupportedAdsNetworks()
                                  : std::vector<Ads::SupportedAdsNetwork>{};
}

std::vector<Ads::SupportedAdsNetwork> GetSupportedAdsNetworksForType(const std::string& adType) {
    return S()._adsNetworksSystem ? S()._adsNetworksSystem->GetSupportedAdsNetworksForType(adType)
                                  : std::vector<Ads::SupportedAdsNetwork>{};
}

Ads::SupportedAdsNetwork NextAdNetworkForType(std::int32_t adTypeId) {
    return S()._adsNetworksSystem ? S()._adsNetworksSystem->NextAdNetworkForType(adTypeId) : Ads::SupportedAdsNetwork{};
}

Ads::SupportedAdsNetwork NextAdNetworkForType(const std::string& adTypeName) {
    // The explicit string_view picks the lookup by name among the system's overloads.
    return S()._adsNetworksSystem ? S()._adsNetworksSystem->NextAdNetworkForType(std::string_view(adTypeName))
                                  : Ads::SupportedAdsNetwork{};
}

void ReportAdNetworkSuccess(const std::string& adTypeName, const std::string& networkName) {
    if (S()._adsNetworksSystem) S()._adsNetworksSystem->ReportAdNetworkSuccess(adTypeName, networkName);
}

void ReportAdNetworkFail(const std::string& adTypeName, const std::string& networkName) {
    if (S()._adsNetworksSystem) S()._adsNetworksSystem->ReportAdNetworkFail(adTypeName, networkName);
}

bool IsAdTypeSupported(const std::string& adTypeName) {
    // The list is returned by value, so it is held in a local: begin and end taken from two calls
    // would belong to different vectors.
    const auto types = SupportedAdsTypes();
    return std::any_of(types.begin(), types.end(),
                       [&](const Ads::SupportedAdsType& t) { return t.TypeName == adTypeName; });
}

bool IsAdNetworkSupported(const std::string& networkName) {
    const auto networks = SupportedAdsNetworks();
    return std::any_of(networks.begin(), networks.end(),
                       [&](const Ads::SupportedAdsNetwork& n) { return n.NetworkName == networkName; });
}

bool GetAsset(const std::string& id, ContentAsset& asset) {
    // Without a content manager the caller's asset is left untouched, so the result has to be
    // checked before reading it.
    if (!S()._contentManager) return false;
    return S()._contentManager->GetAsset(id, asset);
}

std::string GetUrlFromFilePath(const std::string& filePath) {
    // An override wins over debug mode. Without one, DebugMode, set at the start of Initialize,
    // chooses the server.
    if (const auto& pathTemplate = Endpoints().contentPathTemplate) return Engine::Format(*pathTemplate, filePath);
    return Engine::Format(
        S().DebugMode ? FennetSettings::TestServerPathTemplate : FennetSettings::ProductionServerPathTemplate,
        filePath);
}

std::shared_ptr<CrossPromoData> GetPromoData() {
    if (!S()._crossPromoManager) {
        Logger::Error("Couldn't access CrossPromoManager, probably Fennet is not initialized!");
        return nullptr;
    }
    return S()._crossPromoManager->GetPromoData();
}

void CrossPromoAdClicked(const std::shared_ptr<CrossPromoData>& data) {
    if (!S()._crossPromoManager) {
        Logger::Error("Couldn't access CrossPromoManager, probably Fennet is not initialized!");
        return;
    }
    S()._crossPromoManager->CrossPromoAdClicked(data);
}

bool ShowGdprWindow() {
    NativeMessages::NativeMessagesEvents::OnDialogPopUpButtonPressed.Add(&OnGdprButtonPressed);
    NativeMessages::Messages::Instance().ShowDialog("Important", std::string(FennetSettings::GDPRMessage),
                                                    "Privacy Policy", "Ok");
    // Returned as soon as the dialog has been requested; it does not tell which button was
    // pressed.
    return true;
}

std::string GetConfigUrl(const std::string& appKey) {
    if (const auto& urlTemplate = Endpoints().configUrlTemplate) return Engine::Format(*urlTemplate, appKey);
    return Engine::Format(FennetSettings::ConfigUrlTemplate, appKey);
}

void SetEndpointsForTests(std::optional<std::string> configUrlTemplate,
                          std::optional<std::string> contentPathTemplate) {
    Endpoints() = {std::move(configUrlTemplate), std::move(contentPathTemplate)};
}

void ResetForTests() {
    S() = State{};
    Endpoints() = {};
    // The events and the logger flags live outside State, so they are reset one by one; otherwise
    // handlers of one test would run in the next.
    OnInitializationCompleted.Clear();
    OnContentDownloaded.Clear();
    OnCrossPromoReady.Clear();
    ConfigurationDownloader::OnDownloadConfigCompleted.Clear();
    Logger::EnableInfos = true;
    Logger::EnableErrors = true;
    FennetAdsManager::ResetForTests();
    Ads::AdsManager::ResetForTests();
    Ads::AdsNetworkApplovinMaxSdk::ResetForTests();
    Engine::Services::MaxSdk::ResetForTests();
}

}  // namespace Fennet
