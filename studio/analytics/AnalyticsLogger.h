#pragma once

#include "platform/services/AnalyticsPlugins.h"
#include "studio/common/Asset.h"

#include <memory>
#include <string>
#include <string_view>

namespace VorlGames::VorlAnalytics::Scripts {

class AnalyticsLogger;

// Event parameters in the order given; a value may be absent.
using EventParameters = Engine::Services::Parameters;

// The settings asset of one analytics plug-in; it creates the plug-in's logger, which keeps the asset
// (shared_from_this: settings are always held by shared pointer).
class AnalyticsLoggerSettings : public Common::Asset, public std::enable_shared_from_this<AnalyticsLoggerSettings> {
public:
    bool CommonEventsLog = false;
    bool AdsEventsLog = false;

    bool IsEnabled() const { return CommonEventsLog || AdsEventsLog; }
    virtual std::unique_ptr<AnalyticsLogger> CreateLogger() = 0;
};

// Base of the analytics plug-ins.
class AnalyticsLogger {
public:
    explicit AnalyticsLogger(std::shared_ptr<AnalyticsLoggerSettings> settings) : Settings(std::move(settings)) {}
    virtual ~AnalyticsLogger() = default;

    virtual void Initialize() = 0;
    virtual void UpdateConsent(bool isConsent) = 0;
    virtual void OnApplicationPause(bool pauseStatus) { (void)pauseStatus; }
    // The class name, for the manager's progress lines.
    virtual std::string TypeName() const = 0;

    const std::shared_ptr<AnalyticsLoggerSettings> Settings;
};

class ICommonAnalyticsLogger {
public:
    virtual ~ICommonAnalyticsLogger() = default;
    virtual bool CommonEventsEnabled() const = 0;
    virtual void Log(const std::string& eventName) = 0;
    virtual void Log(const std::string& eventName, const EventParameters& parameters) = 0;
};

class IAdsAnalyticsLogger {
public:
    virtual ~IAdsAnalyticsLogger() = default;
    virtual bool AdsEventsEnabled() const = 0;
    virtual void LogRewardedAdShowFailure(const std::string& source) = 0;
    virtual void LogRewardedAdShowSuccess(const std::string& source) = 0;
    virtual void LogRewardedAdRewardReceived(const std::string& source) = 0;
    virtual void LogInterstitialAdShowFailure(const std::string& source) = 0;
    virtual void LogInterstitialShowSuccess(const std::string& source) = 0;
};

}  // namespace VorlGames::VorlAnalytics::Scripts
