/*
 * Declares one logger and one settings class for each supported analytics plug-in, plus the loader
 * that produces the settings. A settings object is the factory: its CreateLogger returns the
 * logger of the same namespace, bound to those settings. Only the GameAnalytics logger also takes
 * ad events, under a flag of its own; the others accept named events alone.
 */
#pragma once

#include "studio/analytics/AnalyticsLogger.h"

#include <string>

namespace VorlGames::VorlAnalytics::Scripts::Loggers {

// Base of the plug-ins that take named events: they follow their asset's CommonEventsLog.
class CommonLoggerBase : public AnalyticsLogger, public ICommonAnalyticsLogger {
public:
    using AnalyticsLogger::AnalyticsLogger;
    // Read from the settings on each call, so changing the flag affects loggers that already
    // exist.
    bool CommonEventsEnabled() const override { return Settings->CommonEventsLog; }
};

namespace GameAnalytics {
// Implements the ad interface next to the common one, and the two are switched separately: ad
// events can be on while named events are off.
class GameAnalyticsAnalytics final : public CommonLoggerBase, public IAdsAnalyticsLogger {
public:
    using CommonLoggerBase::CommonLoggerBase;
    void Initialize() override;
    void UpdateConsent(bool isConsent) override;
    std::string TypeName() const override { return "GameAnalyticsAnalytics"; }
    void Log(const std::string& eventName) override;
    void Log(const std::string& eventName, const EventParameters& parameters) override;
    bool AdsEventsEnabled() const override { return Settings->AdsEventsLog; }
    void LogRewardedAdShowFailure(const std::string& source) override;
    void LogRewardedAdShowSuccess(const std::string& source) override;
    void LogRewardedAdRewardReceived(const std::string& source) override;
    void LogInterstitialAdShowFailure(const std::string& source) override;
    void LogInterstitialShowSuccess(const std::string& source) override;
};
class GameAnalyticsSettings final : public AnalyticsLoggerSettings {
public:
    std::unique_ptr<AnalyticsLogger> CreateLogger() override;
};
}  // namespace GameAnalytics

namespace Facebook {
class FacebookAnalytics final : public CommonLoggerBase {
public:
    using CommonLoggerBase::CommonLoggerBase;
    void Initialize() override;
    void UpdateConsent(bool isConsent) override;
    void OnApplicationPause(bool pauseStatus) override;
    std::string TypeName() const override { return "FacebookAnalytics"; }
    void Log(const std::string& eventName) override;
    void Log(const std::string& eventName, const EventParameters& parameters) override;
};
class FacebookSettings final : public AnalyticsLoggerSettings {
public:
    std::unique_ptr<AnalyticsLogger> CreateLogger() override;
};
}  // namespace Facebook

namespace EngineService {
// Needs no start-up step of its own; consent and events go straight to the engine's plug-in.
class EngineAnalytics final : public CommonLoggerBase {
public:
    using CommonLoggerBase::CommonLoggerBase;
    void Initialize() override {}
    void UpdateConsent(bool isConsent) override;
    std::string TypeName() const override { return "EngineAnalytics"; }
    void Log(const std::string& eventName) override;
    void Log(const std::string& eventName, const EventParameters& parameters) override;
};
class EngineSettings final : public AnalyticsLoggerSettings {
public:
    std::unique_ptr<AnalyticsLogger> CreateLogger() override;
};
}  // namespace EngineService

namespace Tenjin {
class TenjinSettings final : public AnalyticsLoggerSettings {
public:
    // Both keys come from the settings resource and are empty when it does not give them.
    std::string AndroidSdkKey;
    std::string IosSdkKey;

    // The iOS key on an iPhone, else the Android key.
    const std::string& GetSdkKey() const;
    // The plugin's instance for that key; none without a key.
    Engine::Services::TenjinInstance* GetInstance() const;
    std::unique_ptr<AnalyticsLogger> CreateLogger() override;
};

// The numbers index the table of names in UpdateConversionValue, so they must stay consecutive
// from 0.
enum class CoarseValueType { LOW = 0, MEDIUM = 1, HIGH = 2 };

// Besides events, reports a conversion value with a coarse level and keeps the last reported value
// in the preferences. Each connection carries the stored consent.
class TenjinAnalytics final : public CommonLoggerBase {
public:
    static constexpr int CvOnFirstGameRun = 1;
    // Exclusive lower bounds: a value must exceed 15 to be MEDIUM and exceed 29 to be HIGH.
    static constexpr int MediumCoarseValueThreshold = 15;
    static constexpr int HighCoarseValueThreshold = 29;
    // Values are saved on the device under this key; renaming it would make GetCV return 0 for
    // existing installs.
    static constexpr const char* CvKey = "tenjin_cv";

    using CommonLoggerBase::CommonLoggerBase;
    void Initialize() override;
    void UpdateConsent(bool isConsent) override;
    void OnApplicationPause(bool pauseStatus) override;
    std::string TypeName() const override { return "TenjinAnalytics"; }
    void Log(const std::string& eventName) override;
    void Log(const std::string& eventName, const EventParameters& parameters) override;

    // Sends the value without storing it, and does nothing when there is no instance. ReportCV is
    // the call that does both.
    void UpdateConversionValue(int conversionValue);
    void ReportCV(int value);
    static int GetCV();
    // Stores the value without sending anything to the plug-in.
    static void SetCV(int value);
    static CoarseValueType GetCoarseValueType(int val);

private:
    // Shared by start-up, consent changes and resume, so it can run many times in a session.
    void Connect(bool consent);
    const TenjinSettings* GetSettings();

    // Starts as true, so Initialize opts in unless a refusal was stored first.
    bool lastConsent = true;
    // A typed view of the base class's Settings, filled by GetSettings on first use. It owns
    // nothing, and null is a valid final result.
    const TenjinSettings* settings = nullptr;
    bool settingsTaken_ = false;
};
}  // namespace Tenjin

// The settings asset stored under a resource name ({"type": "TenjinSettings", "CommonEventsLog": true, ...});
// one shared asset per name. None, with an error line, when it is missing or cannot be read.
std::shared_ptr<AnalyticsLoggerSettings> LoadSettings(std::string_view resource);

}  // namespace VorlGames::VorlAnalytics::Scripts::Loggers
