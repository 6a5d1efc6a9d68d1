#include "studio/analytics/AnalyticsManager.h"

#include "platform/runtime/Format.h"

#include <algorithm>
#include <exception>

namespace VorlGames::VorlAnalytics::Scripts {

using Common::Logger;

void AnalyticsManager::Initialize() {
    Logger::Log("Initialize", debugType, this);
    analyticsLoggers.clear();
    commonEventsAnalyticsLoggers.clear();
    adsAnalyticsLoggers.clear();
    std::vector<AnalyticsLoggerSettings*> seen;
    for (const auto& settings : plugins) {
        if (!settings || std::find(seen.begin(), seen.end(), settings.get()) != seen.end()) continue;
        seen.push_back(settings.get());
        if (auto logger = settings->CreateLogger()) analyticsLoggers.push_back(std::move(logger));
    }
    std::string names;
    for (const auto& logger : analyticsLoggers) {
        if (!names.empty()) names += '\n';
        names += logger->TypeName();
    }
    Logger::Log(Engine::Format("Found {0} loggers.\n", static_cast<int>(analyticsLoggers.size())) + names, debugType, this);
    for (const auto& logger : analyticsLoggers) logger->Initialize();
    for (const auto& logger : analyticsLoggers) {
        if (auto* common = dynamic_cast<ICommonAnalyticsLogger*>(logger.get()); common && common->CommonEventsEnabled())
            commonEventsAnalyticsLoggers.push_back(common);
        if (auto* ads = dynamic_cast<IAdsAnalyticsLogger*>(logger.get()); ads && ads->AdsEventsEnabled())
            adsAnalyticsLoggers.push_back(ads);
    }
    initialized = true;
}

void AnalyticsManager::UpdateConsent(bool value) {
    Logger::Log(Engine::Format("Update consent: {0}", value), debugType, this);
    for (const auto& logger : analyticsLoggers) logger->UpdateConsent(value);
}

void AnalyticsManager::LogEvent(const std::string& eventName) {
    Logger::Log("Log event: " + eventName, debugType, this);
    for (auto* logger : commonEventsAnalyticsLoggers) {
        try {
            logger->Log(eventName);
        } catch (...) {
            Logger::LogException(std::current_exception(), this);
        }
    }
}

template <class Call>
void AnalyticsManager::ForEachAds(const char* line, const std::string& source, Call call) {
    Logger::Log(line + source, debugType, this);
    for (auto* logger : adsAnalyticsLoggers) {
        try {
            call(*logger);
        } catch (...) {
            Logger::LogException(std::current_exception(), this);
        }
    }
}

void AnalyticsManager::LogRewardedAdShowFailureEvent(const std::string& source) {
    ForEachAds("Log Rewarded Video Failure: ", source, [&](IAdsAnalyticsLogger& l) { l.LogRewardedAdShowFailure(source); });
}
void AnalyticsManager::LogRewardedAdShowSuccessEvent(const std::string& source) {
    ForEachAds("Log Rewarded Video Success: ", source, [&](IAdsAnalyticsLogger& l) { l.LogRewardedAdShowSuccess(source); });
}
void AnalyticsManager::LogRewardedAdRewardReceivedEvent(const std::string& source) {
    ForEachAds("Log Rewarded Video Reward Received: ", source,
               [&](IAdsAnalyticsLogger& l) { l.LogRewardedAdRewardReceived(source); });
}
void AnalyticsManager::LogInterstitialAdShowFailureEvent(const std::string& source) {
    ForEachAds("Log Interstitial Failure: ", source, [&](IAdsAnalyticsLogger& l) { l.LogInterstitialAdShowFailure(source); });
}
void AnalyticsManager::LogInterstitialShowSuccessEvent(const std::string& source) {
    ForEachAds("Log Interstitial Success: ", source, [&](IAdsAnalyticsLogger& l) { l.LogInterstitialShowSuccess(source); });
}

// The attribution plug-in joins with the analytics plug-ins; until then there is nothing to report to.
void AnalyticsManager::ReportTenjinCVOnFirstGameRun() {}
void AnalyticsManager::ReportTenjinCVOnOtherGameRun() {}

void AnalyticsManager::OnApplicationPause(bool paused) {
    for (const auto& logger : analyticsLoggers) logger->OnApplicationPause(paused);
}

}  // namespace VorlGames::VorlAnalytics::Scripts
