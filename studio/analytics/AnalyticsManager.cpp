/*
 * Builds one logger from each distinct settings entry, starts it, and passes consent, pause and
 * event calls on to it. Initialize owns the loggers in one list and fills the event lists and the
 * Tenjin pointer with raw pointers into it, so these must be rebuilt together. Events go through
 * FanOut and then Guarded, which turns a throw into an error line; consent and pause walk the
 * owning list instead. Until Initialize has run, the lists are empty and no plug-in is reached.
 */
#include "studio/analytics/AnalyticsManager.h"

#include "platform/runtime/Format.h"
#include "studio/common/EditorLists.h"

#include <algorithm>
#include <exception>

namespace VorlGames::VorlAnalytics::Scripts {

using Common::Logger;

void AnalyticsManager::Initialize() {
    Logger::Log("Initialize", debugType, this);
    // A repeated call starts afresh. The raw pointers cleared next point into the loggers
    // destroyed here, so they must go in the same step.
    analyticsLoggers.clear();
    commonEventsAnalyticsLoggers.clear();
    adsAnalyticsLoggers.clear();
    tenjinAnalytics = nullptr;
    // A plug-in that cannot start is left out, so the others still start and the lists are built.
    std::vector<AnalyticsLoggerSettings*> seen;
    for (const auto& settings : plugins) {
        // Entries are the same when they share an address, not equal contents: {a, null, a, b}
        // gives two loggers, in the order a, b.
        if (!settings || std::find(seen.begin(), seen.end(), settings.get()) != seen.end()) continue;
        seen.push_back(settings.get());
        try {
            // A null result adds no logger and is not reported.
            if (auto logger = settings->CreateLogger()) analyticsLoggers.push_back(std::move(logger));
        } catch (...) {
            Logger::LogException(std::current_exception(), this);
        }
    }
    std::string names;
    for (const auto& logger : analyticsLoggers) {
        if (!names.empty()) names += '\n';
        names += logger->TypeName();
    }
    // This count is taken before start-up, so it can be higher than LoggerCount afterwards if a
    // logger throws in Initialize.
    Logger::Log(Engine::Format("Found {0} loggers.\n", static_cast<int>(analyticsLoggers.size())) + names, debugType,
                this);
    for (auto it = analyticsLoggers.begin(); it != analyticsLoggers.end();) {
        bool started = false;
        Guarded(it->get(), [&] {
            (*it)->Initialize();
            started = true;
        });
        // Guarded swallows the throw, so only the flag set after the call tells success. Erasing
        // yields the next iterator, which keeps the loop valid.
        it = started ? std::next(it) : analyticsLoggers.erase(it);
    }
    // Sorting waits until failed loggers are gone, so no list points at a destroyed one. The
    // enabled flags are asked here once; changing them later moves no logger until the next
    // Initialize.
    for (const auto& logger : analyticsLoggers) {
        if (auto* common = dynamic_cast<ICommonAnalyticsLogger*>(logger.get()); common && common->CommonEventsEnabled())
            commonEventsAnalyticsLoggers.push_back(common);
        if (auto* ads = dynamic_cast<IAdsAnalyticsLogger*>(logger.get()); ads && ads->AdsEventsEnabled())
            adsAnalyticsLoggers.push_back(ads);
        // With several Tenjin loggers the first in order is kept for conversion values.
        if (!tenjinAnalytics) tenjinAnalytics = dynamic_cast<Loggers::Tenjin::TenjinAnalytics*>(logger.get());
    }
    initialized = true;
}

// ---- guarded calls into plug-ins ----

// One plug-in that throws must not keep the others from their call, nor stop the game's start-up.
template <class Call>
void AnalyticsManager::Guarded(const AnalyticsLogger* plugin, Call call) {
    try {
        call();
    } catch (...) {
        Logger::LogError(this, Engine::Format("Analytics plug-in {0} failed: {1}",
                                              plugin ? plugin->TypeName() : std::string("unknown"),
                                              Common::DescribeException(std::current_exception())));
    }
}

template <class LoggerType, class Call>
void AnalyticsManager::FanOut(const std::vector<LoggerType*>& loggers, Call call) {
    // The capability interfaces do not derive from AnalyticsLogger, so a cross-cast finds the
    // plug-in's base for its name in an error line; should it give null, Guarded writes "unknown".
    for (auto* logger : loggers) Guarded(dynamic_cast<const AnalyticsLogger*>(logger), [&] { call(*logger); });
}

void AnalyticsManager::UpdateConsent(bool value) {
    Logger::Log(Engine::Format("Update consent: {0}", value), debugType, this);
    for (const auto& logger : analyticsLoggers) Guarded(logger.get(), [&] { logger->UpdateConsent(value); });
}

// ---- events ----

void AnalyticsManager::LogEvent(const std::string& eventName) {
    Logger::Log("Log event: " + eventName, debugType, this);
    FanOut(commonEventsAnalyticsLoggers, [&](ICommonAnalyticsLogger& l) { l.Log(eventName); });
}

void AnalyticsManager::LogEvent(const std::string& eventName, const EventParameters& parameters) {
    std::string pairs;
    for (const auto& [key, value] : parameters) {
        if (!pairs.empty()) pairs += '\n';
        pairs += Engine::Format("Key: {0}, Value: {1}", key, Engine::Services::ToText(value));
    }
    Logger::Log("Log event: " + eventName + "\nparameters: \n" + pairs + "\n", debugType, this);
    FanOut(commonEventsAnalyticsLoggers, [&](ICommonAnalyticsLogger& l) { l.Log(eventName, parameters); });
}

template <class Call>
void AnalyticsManager::ForEachAds(const char* line, const std::string& source, Call call) {
    Logger::Log(line + source, debugType, this);
    FanOut(adsAnalyticsLoggers, call);
}

void AnalyticsManager::LogRewardedAdShowFailureEvent(const std::string& source) {
    ForEachAds("Log Rewarded Video Failure: ", source,
               [&](IAdsAnalyticsLogger& l) { l.LogRewardedAdShowFailure(source); });
}
void AnalyticsManager::LogRewardedAdShowSuccessEvent(const std::string& source) {
    ForEachAds("Log Rewarded Video Success: ", source,
               [&](IAdsAnalyticsLogger& l) { l.LogRewardedAdShowSuccess(source); });
}
void AnalyticsManager::LogRewardedAdRewardReceivedEvent(const std::string& source) {
    ForEachAds("Log Rewarded Video Reward Received: ", source,
               [&](IAdsAnalyticsLogger& l) { l.LogRewardedAdRewardReceived(source); });
}
void AnalyticsManager::LogInterstitialAdShowFailureEvent(const std::string& source) {
    ForEachAds("Log Interstitial Failure: ", source,
               [&](IAdsAnalyticsLogger& l) { l.LogInterstitialAdShowFailure(source); });
}
void AnalyticsManager::LogInterstitialShowSuccessEvent(const std::string& source) {
    ForEachAds("Log Interstitial Success: ", source,
               [&](IAdsAnalyticsLogger& l) { l.LogInterstitialShowSuccess(source); });
}

void AnalyticsManager::ReportTenjinCVOnFirstGameRun() {
    if (!tenjinAnalytics) return;
    // The two reports are guarded separately, so a throw while sending 0 does not stop the
    // first-run value that follows.
    Guarded(tenjinAnalytics, [this] { tenjinAnalytics->ReportCV(0); });
    Guarded(tenjinAnalytics, [this] { tenjinAnalytics->ReportCV(Loggers::Tenjin::TenjinAnalytics::CvOnFirstGameRun); });
}

void AnalyticsManager::ReportTenjinCVOnOtherGameRun() {
    const int stored = Loggers::Tenjin::TenjinAnalytics::GetCV();
    // Only a stored value up to the first-run value is sent again: with a first-run value of 1,
    // stored 0 and 1 go out and 2 does not.
    if (stored > Loggers::Tenjin::TenjinAnalytics::CvOnFirstGameRun || !tenjinAnalytics) return;
    Guarded(tenjinAnalytics, [this, stored] { tenjinAnalytics->ReportCV(stored); });
}

void AnalyticsManager::PluginsValueChanged() { Common::RemoveRepeatedEntries(plugins); }

void AnalyticsManager::OnApplicationPause(bool paused) {
    for (const auto& logger : analyticsLoggers) Guarded(logger.get(), [&] { logger->OnApplicationPause(paused); });
}

}  // namespace VorlGames::VorlAnalytics::Scripts
