#pragma once

#include "studio/analytics/AnalyticsLogger.h"
#include "studio/analytics/Loggers.h"
#include "studio/common/Logger.h"
#include "studio/common/Singleton.h"

#include <memory>
#include <string>
#include <vector>

namespace VorlGames::VorlAnalytics::Scripts {

// Sends every analytics event of the game to each analytics plug-in that takes that kind of event.
// A plug-in that throws is logged and skipped; the others still get the event.
class AnalyticsManager : public Common::PersistentSingleton<AnalyticsManager> {
public:
    // Scene settings: the plug-ins in order (empty entries and repeats allowed) and the log setting
    // of the manager's own progress lines.
    std::vector<std::shared_ptr<AnalyticsLoggerSettings>> plugins;
    Common::LogTypes debugType = Common::LogTypes::None;

    // One logger per distinct plug-in, initialised, sorted into the capability lists.
    void Initialize();
    void UpdateConsent(bool value);
    void LogEvent(const std::string& eventName);
    void LogEvent(const std::string& eventName, const EventParameters& parameters);
    void LogRewardedAdShowFailureEvent(const std::string& source);
    void LogRewardedAdShowSuccessEvent(const std::string& source);
    void LogRewardedAdRewardReceivedEvent(const std::string& source);
    void LogInterstitialAdShowFailureEvent(const std::string& source);
    void LogInterstitialShowSuccessEvent(const std::string& source);
    // Conversion values of the attribution plug-in; nothing without one.
    void ReportTenjinCVOnFirstGameRun();
    void ReportTenjinCVOnOtherGameRun();

    // The editor's hook when `plugins` is edited: repeated entries are removed.
    void PluginsValueChanged();

    bool IsInitialized() const { return initialized; }
    int LoggerCount() const { return static_cast<int>(analyticsLoggers.size()); }

protected:
    void OnApplicationPause(bool paused) override;

private:
    template <class Call>
    void Guarded(const AnalyticsLogger* plugin, Call call);
    template <class LoggerType, class Call>
    void FanOut(const std::vector<LoggerType*>& loggers, Call call);
    template <class Call>
    void ForEachAds(const char* line, const std::string& source, Call call);

    bool initialized = false;
    std::vector<std::unique_ptr<AnalyticsLogger>> analyticsLoggers;
    std::vector<ICommonAnalyticsLogger*> commonEventsAnalyticsLoggers;
    std::vector<IAdsAnalyticsLogger*> adsAnalyticsLoggers;
    Loggers::Tenjin::TenjinAnalytics* tenjinAnalytics = nullptr;
};

}  // namespace VorlGames::VorlAnalytics::Scripts
