// Test support shared by the game's test files.
#pragma once

#include "platform/testing/LogCapture.h"
#include "studio/analytics/AnalyticsLogger.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace Tollmere::Testing {

namespace Analytics = VorlGames::VorlAnalytics::Scripts;

// An analytics plug-in that writes down what reaches it: "NAME" for named events and
// "kind:SOURCE" for ad events.
class RecordingAnalytics final : public Analytics::AnalyticsLogger,
                                 public Analytics::ICommonAnalyticsLogger,
                                 public Analytics::IAdsAnalyticsLogger {
public:
    // The settings object holds the same list, so a test can read the calls there while the logger
    // belongs to whoever asked for it. The list must not be null: the logging methods use it
    // unchecked.
    explicit RecordingAnalytics(std::shared_ptr<std::vector<std::string>> calls)
        : Analytics::AnalyticsLogger(nullptr), calls_(std::move(calls)) {}
    void Initialize() override {}
    // Consent is ignored, so recording goes on whatever value arrives.
    void UpdateConsent(bool) override {}
    std::string TypeName() const override { return "RecordingAnalytics"; }
    bool CommonEventsEnabled() const override { return true; }
    void Log(const std::string& eventName) override { calls_->push_back(eventName); }
    // Parameters are dropped, so an event logged with them leaves the same entry as one logged
    // without.
    void Log(const std::string& eventName, const Analytics::EventParameters&) override { calls_->push_back(eventName); }
    bool AdsEventsEnabled() const override { return true; }
    void LogRewardedAdShowFailure(const std::string& source) override {
        // A failure from source "shop" is stored as "rewarded-failure:shop", and Count needs that
        // whole string.
        calls_->push_back("rewarded-failure:" + source);
    }
    void LogRewardedAdShowSuccess(const std::string& source) override {
        calls_->push_back("rewarded-success:" + source);
    }
    void LogRewardedAdRewardReceived(const std::string& source) override {
        calls_->push_back("rewarded-reward:" + source);
    }
    void LogInterstitialAdShowFailure(const std::string& source) override {
        calls_->push_back("interstitial-failure:" + source);
    }
    void LogInterstitialShowSuccess(const std::string& source) override {
        calls_->push_back("interstitial-success:" + source);
    }

private:
    std::shared_ptr<std::vector<std::string>> calls_;
};

// Loggers created from one settings object append to one list, so their calls are counted together
// in the order they came.
class RecordingAnalyticsSettings final : public Analytics::AnalyticsLoggerSettings {
public:
    // Exists from the start, so Count gives 0 before a logger is created. Clear it in place: a new
    // list would not reach loggers already made.
    std::shared_ptr<std::vector<std::string>> calls = std::make_shared<std::vector<std::string>>();
    std::unique_ptr<Analytics::AnalyticsLogger> CreateLogger() override {
        return std::make_unique<RecordingAnalytics>(calls);
    }
    // How many times `name` reached the plug-in.
    int Count(const std::string& name) const {
        // Compares whole entries; "rewarded-success" does not match "rewarded-success:shop".
        return static_cast<int>(std::count(calls->begin(), calls->end(), name));
    }
};

// How many times the save store wrote its file while the capture listened.
inline int DiskWrites(const Engine::Testing::LogCapture& log) {
    int writes = 0;
    // Relies on the wording of the saver's log line; if that text changes, the count drops to 0
    // without an error.
    for (const std::string& line : log.messages())
        if (line.find("DATA SAVER : SAVE DATA") != std::string::npos) ++writes;
    return writes;
}

}  // namespace Tollmere::Testing
