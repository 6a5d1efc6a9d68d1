#include "platform/testing/TestHost.h"
#include "studio/analytics/AnalyticsManager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using namespace VorlGames::VorlAnalytics::Scripts;
using Engine::Testing::LogCapture;
using Engine::Testing::TestHost;
using ::testing::ElementsAre;

namespace {

std::vector<std::string> received;

class RecordingLogger : public AnalyticsLogger, public ICommonAnalyticsLogger {
public:
    RecordingLogger(std::shared_ptr<AnalyticsLoggerSettings> settings, std::string id, bool throws)
        : AnalyticsLogger(std::move(settings)), id(std::move(id)), throws(throws) {}
    void Initialize() override {}
    void UpdateConsent(bool) override {}
    std::string TypeName() const override { return "RecordingLogger"; }
    bool CommonEventsEnabled() const override { return Settings->CommonEventsLog; }
    void Log(const std::string& eventName) override {
        if (throws) throw std::runtime_error("plug-in down");
        received.push_back(id + ":" + eventName);
    }
    void Log(const std::string& eventName, const EventParameters&) override { Log(eventName + "+"); }

    std::string id;
    bool throws;
};

class RecordingSettings : public AnalyticsLoggerSettings {
public:
    RecordingSettings(std::string id, bool throws = false) : id(std::move(id)), throws(throws) { CommonEventsLog = true; }
    std::unique_ptr<AnalyticsLogger> CreateLogger() override {
        return std::make_unique<RecordingLogger>(shared_from_this(), id, throws);
    }

    std::string id;
    bool throws;
};

std::shared_ptr<RecordingSettings> Settings(std::string id, bool throws = false) {
    return std::make_shared<RecordingSettings>(std::move(id), throws);
}

TEST(AnalyticsManager, OneLoggerPerDistinctPluginAndAThrowingOneIsSkipped) {
    received.clear();
    TestHost host;
    auto& manager = host.CreateObject("Analytics").AddComponent<AnalyticsManager>();
    auto a = Settings("a");
    auto broken = Settings("broken", true);
    auto b = Settings("b");
    manager.plugins = {a, nullptr, a, broken, b};
    manager.debugType = VorlGames::Common::LogTypes::Build;

    LogCapture log;
    manager.UpdateConsent(true);  // before Initialize: only the progress line
    manager.Initialize();
    EXPECT_EQ(manager.LoggerCount(), 3);
    EXPECT_TRUE(log.Contains("Found 3 loggers.\nRecordingLogger\nRecordingLogger\nRecordingLogger"));
    manager.LogEvent("DAY_END");
    EXPECT_THAT(received, ElementsAre("a:DAY_END", "b:DAY_END"));
    EXPECT_EQ(log.Count(Engine::LogType::Exception), 1);
    EXPECT_TRUE(log.Contains("Log event: DAY_END"));
}

}  // namespace
