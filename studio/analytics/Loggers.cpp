/*
 * Adapts four analytics plug-ins to one logger interface and loads the settings that choose
 * between them. LoadSettings reads a resource, picks the settings class from its "type" text,
 * fills in the flags and keys and caches the result by name. CreateLogger on those settings then
 * builds the matching logger, which keeps reading its flags from the shared settings. Log calls
 * are forwarded without checking the flags, so callers must ask CommonEventsEnabled or
 * AdsEventsEnabled first. The Tenjin logger also remembers the last consent and reconnects with
 * it.
 */
#include "studio/analytics/Loggers.h"

#include "platform/core/Application.h"
#include "platform/runtime/Format.h"
#include "platform/core/Debug.h"
#include "platform/scene/SceneValue.h"
#include "platform/storage/Preferences.h"
#include "platform/storage/Resources.h"

#include <map>
#include "studio/common/Logger.h"

namespace VorlGames::VorlAnalytics::Scripts::Loggers {

namespace Services = Engine::Services;
using Common::Logger;

namespace GameAnalytics {
using Services::GAAdAction;
using Services::GAAdType;
using Services::GameAnalyticsPlugin;
// Fills the ad SDK argument of each ad event, since the logger interface passes only a source.
constexpr const char* NoAdSdk = "N/A";

void GameAnalyticsAnalytics::Initialize() { GameAnalyticsPlugin::Initialize(); }
void GameAnalyticsAnalytics::UpdateConsent(bool isConsent) {
    // Consent acts as the submission switch: false turns event sending off in the plug-in rather
    // than in this class.
    GameAnalyticsPlugin::SetEnabledEventSubmission(isConsent);
}
void GameAnalyticsAnalytics::Log(const std::string& eventName) { GameAnalyticsPlugin::NewDesignEvent(eventName); }
void GameAnalyticsAnalytics::Log(const std::string& eventName, const EventParameters& parameters) {
    GameAnalyticsPlugin::NewDesignEvent(eventName, parameters, false);
}
void GameAnalyticsAnalytics::LogRewardedAdShowFailure(const std::string& source) {
    // The five ad methods differ only in the action and ad type they pass; the source goes last,
    // after the SDK name.
    GameAnalyticsPlugin::NewAdEvent(GAAdAction::FailedShow, GAAdType::RewardedVideo, NoAdSdk, source);
}
void GameAnalyticsAnalytics::LogRewardedAdShowSuccess(const std::string& source) {
    GameAnalyticsPlugin::NewAdEvent(GAAdAction::Show, GAAdType::RewardedVideo, NoAdSdk, source);
}
void GameAnalyticsAnalytics::LogRewardedAdRewardReceived(const std::string& source) {
    GameAnalyticsPlugin::NewAdEvent(GAAdAction::RewardReceived, GAAdType::RewardedVideo, NoAdSdk, source);
}
void GameAnalyticsAnalytics::LogInterstitialAdShowFailure(const std::string& source) {
    GameAnalyticsPlugin::NewAdEvent(GAAdAction::FailedShow, GAAdType::Interstitial, NoAdSdk, source);
}
void GameAnalyticsAnalytics::LogInterstitialShowSuccess(const std::string& source) {
    GameAnalyticsPlugin::NewAdEvent(GAAdAction::Show, GAAdType::Interstitial, NoAdSdk, source);
}
std::unique_ptr<AnalyticsLogger> GameAnalyticsSettings::CreateLogger() {
    // shared_from_this needs settings already owned by a shared_ptr and throws std::bad_weak_ptr
    // otherwise. MakeSettings meets this with make_shared; settings built on the stack would not.
    return std::make_unique<GameAnalyticsAnalytics>(shared_from_this());
}
}  // namespace GameAnalytics

namespace Facebook {
using Services::FacebookPlugin;

void FacebookAnalytics::Initialize() {
    // Activation needs an initialized plug-in, so a first call defers it to the Init callback,
    // while later calls activate at once.
    if (FacebookPlugin::IsInitialized())
        FacebookPlugin::ActivateApp();
    else
        FacebookPlugin::Init([] { FacebookPlugin::ActivateApp(); });
}
void FacebookAnalytics::UpdateConsent(bool isConsent) {
    if (FacebookPlugin::IsInitialized()) {
        FacebookPlugin::ActivateApp();
        return;
    }
    // The callback can run after this method has returned, so isConsent is captured by value.
    FacebookPlugin::Init([isConsent] {
        FacebookPlugin::ActivateApp();
        // The two flags run in opposite directions: consent true gives a limit of false and
        // tracking of true.
        FacebookPlugin::SetLimitEventUsage(!isConsent);
        FacebookPlugin::SetAdvertiserTrackingEnabled(isConsent);
    });
}
void FacebookAnalytics::OnApplicationPause(bool pauseStatus) {
    // A return to the foreground goes through Initialize again, so each resume activates the app,
    // or starts Init if that has not finished. Going to the background does nothing.
    if (!pauseStatus) Initialize();
}
// The null pointer means the event carries no value, unlike the overload below, which sends a
// value of 1 with its parameters.
void FacebookAnalytics::Log(const std::string& eventName) { FacebookPlugin::LogAppEvent(eventName, nullptr, {}); }
void FacebookAnalytics::Log(const std::string& eventName, const EventParameters& parameters) {
    const float value = 1;
    FacebookPlugin::LogAppEvent(eventName, &value, parameters);
}
std::unique_ptr<AnalyticsLogger> FacebookSettings::CreateLogger() {
    return std::make_unique<FacebookAnalytics>(shared_from_this());
}
}  // namespace Facebook

namespace EngineService {
using Services::EngineAnalyticsPlugin;

// The plug-in's flag limits tracking, so consent is inverted on the way in.
void EngineAnalytics::UpdateConsent(bool isConsent) { EngineAnalyticsPlugin::SetLimitUserTracking(!isConsent); }
void EngineAnalytics::Log(const std::string& eventName) { EngineAnalyticsPlugin::CustomEvent(eventName); }
void EngineAnalytics::Log(const std::string& eventName, const EventParameters& parameters) {
    EngineAnalyticsPlugin::CustomEvent(eventName, parameters);
}
std::unique_ptr<AnalyticsLogger> EngineSettings::CreateLogger() {
    return std::make_unique<EngineAnalytics>(shared_from_this());
}
}  // namespace EngineService

namespace Tenjin {

const std::string& TenjinSettings::GetSdkKey() const {
    // Every platform other than iOS takes the Android key, editor and desktop runs included.
    return Engine::Application::platform() == Engine::DevicePlatform::iOS ? IosSdkKey : AndroidSdkKey;
}
Services::TenjinInstance* TenjinSettings::GetInstance() const {
    return Services::TenjinPlugin::getInstance(GetSdkKey());
}
std::unique_ptr<AnalyticsLogger> TenjinSettings::CreateLogger() {
    return std::make_unique<TenjinAnalytics>(shared_from_this());
}

const TenjinSettings* TenjinAnalytics::GetSettings() {
    // The flag, not the pointer, records that the cast was done. Settings of another type give
    // null, and that result is kept too instead of being cast again on each event.
    if (!settingsTaken_) {
        settings = dynamic_cast<const TenjinSettings*>(Settings.get());
        settingsTaken_ = true;
    }
    return settings;
}

// Connects with the default consent of true unless UpdateConsent has already stored another
// choice.
void TenjinAnalytics::Initialize() { Connect(lastConsent); }

void TenjinAnalytics::UpdateConsent(bool isConsent) {
    // An unchanged choice does not reconnect. After Initialize has connected with the default
    // true, UpdateConsent(true) does nothing, while UpdateConsent(false) connects again, opted
    // out.
    if (isConsent == lastConsent) return;
    // Stored before connecting, so the choice survives a failed attempt and the next resume
    // retries with it.
    lastConsent = isConsent;
    Connect(isConsent);
}

void TenjinAnalytics::OnApplicationPause(bool pauseStatus) {
    // Each resume connects again with the remembered choice, not with the default.
    if (!pauseStatus) Connect(lastConsent);
}

void TenjinAnalytics::Connect(bool consent) {
    // Opted out whatever the user's consent is.
    const std::vector<std::string> optOutParams{"imei"};
    auto* settingsAsset = GetSettings();
    auto* instance = settingsAsset ? settingsAsset->GetInstance() : nullptr;
    if (!instance) {
        Logger::LogWarning("Failed to connect Tenjin");
        return;
    }
    // The opt-in or opt-out, the store type and the excluded parameters are all set before
    // Connect, so that the connection is made under them. Moving Connect up would send it without
    // these choices.
    if (consent)
        instance->OptIn();
    else
        instance->OptOut();
    instance->SetAppStoreType(Engine::Application::platform() == Engine::DevicePlatform::iOS
                                  ? Services::TenjinAppStoreType::other
                                  : Services::TenjinAppStoreType::googleplay);
    instance->OptOutParams(optOutParams);
    instance->Connect();
}

void TenjinAnalytics::Log(const std::string& eventName) {
    auto* settingsAsset = GetSettings();
    // Without an instance the event is dropped silently; only Connect logs a warning.
    if (auto* instance = settingsAsset ? settingsAsset->GetInstance() : nullptr) instance->SendEvent(eventName);
}

void TenjinAnalytics::Log(const std::string& eventName, const EventParameters& parameters) {
    // Guards the front() call below, which is undefined on an empty list.
    if (parameters.empty()) return Log(eventName);
    auto* settingsAsset = GetSettings();
    auto* instance = settingsAsset ? settingsAsset->GetInstance() : nullptr;
    if (!instance) return;
    // Tenjin takes one value per event: the first pair stands for the event.
    const auto& [key, value] = parameters.front();
    // With the parameters {"level", 3} and {"score", 10}, the text sent is "[level, 3]" and the
    // score is left out.
    instance->SendEvent(eventName, "[" + key + ", " + Services::ToText(value) + "]");
}

CoarseValueType TenjinAnalytics::GetCoarseValueType(int val) {
    // Both comparisons are strict and the higher threshold must be tested first: 15 is LOW, 16 and
    // 29 are MEDIUM, 30 is HIGH. Negative values fall through to LOW.
    if (val > HighCoarseValueThreshold) return CoarseValueType::HIGH;
    if (val > MediumCoarseValueThreshold) return CoarseValueType::MEDIUM;
    return CoarseValueType::LOW;
}

void TenjinAnalytics::UpdateConversionValue(int conversionValue) {
    auto* settingsAsset = GetSettings();
    auto* instance = settingsAsset ? settingsAsset->GetInstance() : nullptr;
    if (!instance) return;
    // Indexed by the enum's numeric value, so the order must match CoarseValueType. A conversion
    // value of 20 gives MEDIUM, index 1, and so "medium".
    static const char* coarseNames[] = {"low", "medium", "high"};
    const std::string coarse = coarseNames[static_cast<int>(GetCoarseValueType(conversionValue))];
    instance->UpdatePostbackConversionValue(conversionValue, coarse);
    Logger::Log(Engine::Format("Updated conversion value: {0} {1}", conversionValue, coarse));
}

void TenjinAnalytics::ReportCV(int value) {
    // Sending and storing are independent: the value is stored even when no instance was available
    // to send it.
    UpdateConversionValue(value);
    SetCV(value);
}
// Returns 0 when nothing has been stored yet, the same as for a stored 0.
int TenjinAnalytics::GetCV() { return Engine::Storage::Preferences::GetInt(CvKey, 0); }
void TenjinAnalytics::SetCV(int value) { Engine::Storage::Preferences::SetInt(CvKey, value); }

}  // namespace Tenjin

namespace {
std::shared_ptr<AnalyticsLoggerSettings> MakeSettings(std::string_view type) {
    // These names are the accepted "type" texts in settings resources. They match exactly, case
    // included, and an unknown one gives null. A new plug-in needs a line here before its settings
    // can load.
    if (type == "GameAnalyticsSettings") return std::make_shared<GameAnalytics::GameAnalyticsSettings>();
    if (type == "FacebookSettings") return std::make_shared<Facebook::FacebookSettings>();
    if (type == "EngineSettings") return std::make_shared<EngineService::EngineSettings>();
    if (type == "TenjinSettings") return std::make_shared<Tenjin::TenjinSettings>();
    return nullptr;
}

bool ReadFlag(const Engine::SceneValue& data, std::string_view key) {
    const auto* value = data.Find(key);
    // A missing key or a value that is not a boolean counts as false, so a flag written as the
    // text "true" stays off.
    return value && value->IsBool() && value->AsBool();
}

std::string ReadText(const Engine::SceneValue& data, std::string_view key) {
    const auto* value = data.Find(key);
    return value && value->IsString() ? value->AsString() : std::string();
}
}  // namespace

std::shared_ptr<AnalyticsLoggerSettings> LoadSettings(std::string_view resource) {
    // The transparent std::less<> lets a string_view be looked up without building a string. The
    // map has no lock, so calls are expected from one thread.
    static std::map<std::string, std::shared_ptr<AnalyticsLoggerSettings>, std::less<>> loaded;
    if (auto found = loaded.find(resource); found != loaded.end()) return found->second;
    const std::string name(resource);
    auto text = Engine::Storage::Resources::LoadText(resource);
    if (!text) {
        // Failures are not cached: asking again for the same name reads the resource and logs the
        // error again.
        Engine::Debug::LogError(name + ": analytics plug-in settings not found");
        return nullptr;
    }
    std::string error;
    auto data = Engine::SceneValue::Parse(*text, error);
    // Text that does not parse, a missing type, a type that is not text and an unknown type all
    // end in null settings and share one error line, with the parser's message added when there is
    // one.
    const auto* type = data ? data->Find("type") : nullptr;
    auto settings = type && type->IsString() ? MakeSettings(type->AsString()) : nullptr;
    if (!settings) {
        Engine::Debug::LogError(name + ": not analytics plug-in settings" + (error.empty() ? "" : " (" + error + ")"));
        return nullptr;
    }
    // Data can be dereferenced here because settings exist only when it parsed and held a type.
    settings->CommonEventsLog = ReadFlag(*data, "CommonEventsLog");
    settings->AdsEventsLog = ReadFlag(*data, "AdsEventsLog");
    if (auto* tenjin = dynamic_cast<Tenjin::TenjinSettings*>(settings.get())) {
        // Keys are read for Tenjin settings only. An absent key becomes an empty string and the
        // load still succeeds.
        tenjin->AndroidSdkKey = ReadText(*data, "AndroidSdkKey");
        tenjin->IosSdkKey = ReadText(*data, "IosSdkKey");
    }
    settings->SetName(name);
    // Cached only once fully filled in, so later callers never get half-read settings. They share
    // this same object, and a change to it reaches them all.
    loaded.emplace(name, settings);
    return settings;
}

}  // namespace VorlGames::VorlAnalytics::Scripts::Loggers
