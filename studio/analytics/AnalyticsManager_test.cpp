// The analytics manager and its plug-ins: one logger per plug-in, and each event in each service's own form.
#include "platform/core/Application.h"
#include "platform/input/InputInjection.h"
#include "platform/runtime/Format.h"
#include "platform/storage/Preferences.h"
#include "platform/testing/LogCapture.h"
#include "platform/testing/TestHost.h"
#include "platform/ui/ImmediateGui.h"
#include "studio/analytics/AnalyticsTester.h"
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

// Shared by the recording loggers, so one list shows the order across plug-ins. It outlives a test
// and has to be cleared before use.
std::vector<std::string> received;

// Records each event as "id:name", or throws instead when built to do so. Only Log throws, so a
// broken logger still starts and is counted.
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
    // Going through the other overload marks the event with a trailing + and keeps the same
    // throwing behaviour.
    void Log(const std::string& eventName, const EventParameters&) override { Log(eventName + "+"); }

    std::string id;
    bool throws;
};

class RecordingSettings : public AnalyticsLoggerSettings {
public:
    RecordingSettings(std::string id, bool throws = false) : id(std::move(id)), throws(throws) {
        // Without this flag the manager would start the logger but leave it out of the named-event
        // list, and `received` would stay empty.
        CommonEventsLog = true;
    }
    std::unique_ptr<AnalyticsLogger> CreateLogger() override {
        return std::make_unique<RecordingLogger>(shared_from_this(), id, throws);
    }

    std::string id;
    bool throws;
};

// Returns a shared pointer because CreateLogger calls shared_from_this, which throws
// std::bad_weak_ptr on an object that no shared pointer owns.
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
    // Five entries, of which one is null and one repeats a, leave three distinct plug-ins: a,
    // broken and b.
    manager.plugins = {a, nullptr, a, broken, b};
    manager.debugType = VorlGames::Common::LogTypes::Build;

    LogCapture log;
    manager.UpdateConsent(true);  // before Initialize: only the progress line
    manager.Initialize();
    // The broken plug-in is included, as it fails on events and not at start-up.
    EXPECT_EQ(manager.LoggerCount(), 3);
    EXPECT_TRUE(log.Contains("Found 3 loggers.\nRecordingLogger\nRecordingLogger\nRecordingLogger"));
    manager.LogEvent("DAY_END");
    // b stands after the broken plug-in in the list, so its entry proves that the fan-out went on
    // past the throw.
    EXPECT_THAT(received, ElementsAre("a:DAY_END", "b:DAY_END"));
    EXPECT_EQ(log.Count(Engine::LogType::Error), 1);
    EXPECT_TRUE(log.Contains(Engine::LogType::Error, "Analytics plug-in RecordingLogger failed: "));
    EXPECT_TRUE(log.Contains("Log event: DAY_END"));

    // Editing the list removes its repeats; the first of each stays in place.
    manager.PluginsValueChanged();
    // The null entry is kept: only the second a goes, which shortens the list from five entries to
    // four.
    EXPECT_THAT(manager.plugins, ElementsAre(a, nullptr, broken, b));
}

// ---- the four plug-ins over the service stand-ins ----

namespace Services = Engine::Services;
using namespace VorlGames::VorlAnalytics::Scripts::Loggers;
using VorlGames::VorlAnalytics::Sample::AnalyticsTester;

// Puts four plug-ins behind one manager, over service records reached through static calls. Those
// records outlive a test, so SetUp clears them, while the host, the settings and the manager are
// new for each test. The manager is left uninitialised so that a test can still change the plug-in
// list, the flags or the platform.
class PluginsTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (auto* record : {&Services::GameAnalyticsPlugin::Record(), &Services::EngineAnalyticsPlugin::Record()})
            record->Clear();
        Services::FacebookPlugin::Reset();
        Services::TenjinPlugin::Reset();
        // The platform has to be set before Initialize: it decides the store name Tenjin reports
        // and which of the two keys below is used.
        Engine::Application::SetPlatform(Engine::DevicePlatform::Android);
        tenjin_->AndroidSdkKey = "android-key";
        tenjin_->IosSdkKey = "ios-key";
        // The list type is spelled out because the four pointers have different types, and a
        // braced list of mixed types cannot be deduced.
        for (VorlGames::VorlAnalytics::Scripts::AnalyticsLoggerSettings* s :
             std::initializer_list<VorlGames::VorlAnalytics::Scripts::AnalyticsLoggerSettings*>{
                 ga_.get(), facebook_.get(), engine_.get(), tenjin_.get()}) {
            s->CommonEventsLog = true;
            s->AdsEventsLog = true;
        }
        manager_ = &host_.CreateObject("Analytics").AddComponent<AnalyticsManager>();
        manager_->debugType = VorlGames::Common::LogTypes::Build;
        manager_->plugins = {ga_, facebook_, engine_, tenjin_};
    }
    // Platform and pause state are static in Application, so without this a test that switches to
    // iOS would change the start of whatever runs next.
    void TearDown() override {
        Engine::Application::SetPlatform(Engine::DevicePlatform::Desktop);
        Engine::Application::SetPaused(false);
    }
    static const std::vector<std::string>& Tenjin() { return Services::TenjinPlugin::Record().Calls(); }

    TestHost host_;
    // The settings are held by shared pointer from the start, as shared_from_this requires; tests
    // keep these handles to change flags and keys after the manager has its list.
    std::shared_ptr<GameAnalytics::GameAnalyticsSettings> ga_ =
        std::make_shared<GameAnalytics::GameAnalyticsSettings>();
    std::shared_ptr<Facebook::FacebookSettings> facebook_ = std::make_shared<Facebook::FacebookSettings>();
    std::shared_ptr<EngineService::EngineSettings> engine_ = std::make_shared<EngineService::EngineSettings>();
    std::shared_ptr<Tenjin::TenjinSettings> tenjin_ = std::make_shared<Tenjin::TenjinSettings>();
    AnalyticsManager* manager_ = nullptr;
};

// Compares whole records and not single entries, so an extra, missing or reordered call to a
// service fails the test too.
TEST_F(PluginsTest, EventsReachEachServiceInItsOwnFormAndAdEventsOnlyGameAnalytics) {
    manager_->Initialize();
    manager_->UpdateConsent(true);
    LogCapture log;
    manager_->LogEvent("plain");
    manager_->LogEvent("with", {{"a", 1}, {"b", 2}});
    // An empty parameter list still takes the overload with parameters, which is why the records
    // show "{}" for this event and none for "plain" in GameAnalytics.
    manager_->LogEvent("empty", {});
    EXPECT_TRUE(log.Contains("Log event: with\nparameters: \nKey: a, Value: 1\nKey: b, Value: 2\n"));
    manager_->LogRewardedAdShowFailureEvent("SHIPMENT_DOUBLE_REWARD");
    manager_->LogRewardedAdShowSuccessEvent("s2");
    manager_->LogRewardedAdRewardReceivedEvent("s3");
    manager_->LogInterstitialAdShowFailureEvent("s4");
    manager_->LogInterstitialShowSuccessEvent("s5");

    // The five ad events appear in this record alone, although every plug-in has its ad flag on:
    // the flag has no effect on a logger that does not take ad events.
    EXPECT_THAT(Services::GameAnalyticsPlugin::Record().Calls(),
                ElementsAre("Initialize", "SetEnabledEventSubmission True", "NewDesignEvent plain",
                            "NewDesignEvent with {a=1, b=2} merge False", "NewDesignEvent empty {} merge False",
                            "NewAdEvent FailedShow RewardedVideo N/A SHIPMENT_DOUBLE_REWARD",
                            "NewAdEvent Show RewardedVideo N/A s2", "NewAdEvent RewardReceived RewardedVideo N/A s3",
                            "NewAdEvent FailedShow Interstitial N/A s4", "NewAdEvent Show Interstitial N/A s5"));
    // Initialised at once, so the consent call only activates the app again.
    EXPECT_THAT(Services::FacebookPlugin::Record().Calls(),
                ElementsAre("Init", "ActivateApp", "ActivateApp", "LogAppEvent plain value none {}",
                            "LogAppEvent with value 1 {a=1, b=2}", "LogAppEvent empty value 1 {}"));
    // This service gets both pairs of "with", while the Tenjin record below holds just the pair a,
    // 1.
    EXPECT_THAT(Services::EngineAnalyticsPlugin::Record().Calls(),
                ElementsAre("LimitUserTracking False", "CustomEvent plain", "CustomEvent with {a=1, b=2}",
                            "CustomEvent empty {}"));
    // Consent true right after construction changes nothing for Tenjin: one connect only.
    EXPECT_THAT(Tenjin(), ElementsAre("OptIn", "SetAppStoreType googleplay", "OptOutParams imei", "Connect",
                                      "SendEvent plain", "SendEvent with [a, 1]", "SendEvent empty"));
}

TEST_F(PluginsTest, APluginWithAdEventsOnlyGetsNoNamedEvents) {
    // The flag must be cleared before Initialize, because the manager asks for it while it builds
    // its lists.
    ga_->CommonEventsLog = false;
    manager_->Initialize();
    // Drops the start-up calls, so the exact list below can consist of the ad event alone.
    Services::GameAnalyticsPlugin::Record().Clear();
    manager_->LogEvent("plain");
    manager_->LogInterstitialShowSuccessEvent("s");
    EXPECT_THAT(Services::GameAnalyticsPlugin::Record().Calls(), ElementsAre("NewAdEvent Show Interstitial N/A s"));
}

TEST_F(PluginsTest, APluginThatCannotStartIsLeftOutAndTheOthersWork) {
    class BrokenSettings : public VorlGames::VorlAnalytics::Scripts::AnalyticsLoggerSettings {
    public:
        std::unique_ptr<AnalyticsLogger> CreateLogger() override { throw std::runtime_error("no plug-in"); }
    };
    // The broken entry comes first, so a throw that escaped the creation loop would cost both of
    // the others their loggers.
    manager_->plugins = {std::make_shared<BrokenSettings>(), engine_, tenjin_};
    LogCapture log;
    manager_->Initialize();
    // A failure to create is logged as an Exception, unlike a failure in a later call, which
    // Guarded logs as an Error.
    EXPECT_EQ(log.Count(Engine::LogType::Exception), 1);
    // The broken settings produced no logger, so the count is 2 for three entries, and the names
    // keep the list order.
    EXPECT_TRUE(log.Contains("Found 2 loggers.\nEngineAnalytics\nTenjinAnalytics"));
    manager_->LogEvent("after");
    EXPECT_EQ(Services::EngineAnalyticsPlugin::Record().Calls().back(), "CustomEvent after");
    manager_->ReportTenjinCVOnFirstGameRun();  // the Tenjin logger was still found
    EXPECT_TRUE(log.Contains("Updated conversion value: 1 low"));
}

TEST_F(PluginsTest, APluginThatThrowsInAnyCallCostsTheOthersNothing) {
    // Starts, then throws in every call the manager makes into it.
    class ThrowingLogger : public AnalyticsLogger, public ICommonAnalyticsLogger, public IAdsAnalyticsLogger {
    public:
        using AnalyticsLogger::AnalyticsLogger;
        // Has to succeed: a logger that throws here is removed at start-up, and none of the later
        // calls would reach it.
        void Initialize() override {}
        void UpdateConsent(bool) override { throw std::runtime_error("consent"); }
        void OnApplicationPause(bool) override { throw std::runtime_error("pause"); }
        std::string TypeName() const override { return "ThrowingLogger"; }
        // Both kinds are enabled so that the logger sits in both event lists and fails in each
        // fan-out.
        bool CommonEventsEnabled() const override { return true; }
        bool AdsEventsEnabled() const override { return true; }
        void Log(const std::string&) override { throw std::runtime_error("event"); }
        void Log(const std::string&, const EventParameters&) override { throw std::runtime_error("event"); }
        void LogRewardedAdShowFailure(const std::string&) override { throw std::runtime_error("ad"); }
        void LogRewardedAdShowSuccess(const std::string&) override { throw std::runtime_error("ad"); }
        void LogRewardedAdRewardReceived(const std::string&) override { throw std::runtime_error("ad"); }
        void LogInterstitialAdShowFailure(const std::string&) override { throw std::runtime_error("ad"); }
        void LogInterstitialShowSuccess(const std::string&) override { throw std::runtime_error("ad"); }
    };
    class ThrowingSettings : public VorlGames::VorlAnalytics::Scripts::AnalyticsLoggerSettings {
    public:
        std::unique_ptr<AnalyticsLogger> CreateLogger() override {
            return std::make_unique<ThrowingLogger>(shared_from_this());
        }
    };
    // The throwing plug-in is first, so each of its failures happens before the others have had
    // their turn.
    manager_->plugins = {std::make_shared<ThrowingSettings>(), ga_, engine_, tenjin_};
    manager_->Initialize();
    LogCapture log;
    manager_->UpdateConsent(true);
    Engine::Application::SetPaused(true);
    Engine::Application::SetPaused(false);
    manager_->LogEvent("plain");
    manager_->LogInterstitialShowSuccessEvent("s");
    manager_->ReportTenjinCVOnFirstGameRun();

    // The conversion report adds no sixth error, because it goes straight to the Tenjin logger and
    // does not pass the throwing one.
    EXPECT_EQ(log.Count(Engine::LogType::Error), 5) << "consent, pause, resume, the event and the ad event";
    EXPECT_TRUE(log.Contains(Engine::LogType::Error, "Analytics plug-in ThrowingLogger failed: "));
    // Pausing and resuming leaves no entry in this record; consent and the two events each leave
    // one after "Initialize".
    EXPECT_THAT(Services::GameAnalyticsPlugin::Record().Calls(),
                ElementsAre("Initialize", "SetEnabledEventSubmission True", "NewDesignEvent plain",
                            "NewAdEvent Show Interstitial N/A s"));
    // The ad event was sent after "plain", yet "plain" is still the last entry, as this plug-in
    // takes no ad events.
    EXPECT_EQ(Services::EngineAnalyticsPlugin::Record().Calls().back(), "CustomEvent plain");
    EXPECT_THAT(Tenjin(), ::testing::Contains("SendEvent plain"));
    EXPECT_TRUE(log.Contains("Updated conversion value: 1 low")) << "the conversion values still go out";
}

TEST_F(PluginsTest, FacebookConsentBeforeItsInitialisationCompletedInitialisesAgain) {
    // Has to come before Initialize, otherwise the first Init would complete at once and consent
    // would not ask for another.
    Services::FacebookPlugin::HoldInitCompletion(true);
    manager_->Initialize();
    manager_->UpdateConsent(true);
    Services::FacebookPlugin::CompleteInit();
    Engine::Application::SetPaused(true);
    Engine::Application::SetPaused(false);
    // The second Init comes from the consent call, made while the first was still held back. With
    // immediate completion, as in the test of all services, there is only one.
    EXPECT_THAT(Services::FacebookPlugin::Record().Calls(),
                ElementsAre("Init", "Init", "ActivateApp", "ActivateApp", "LimitEventUsage False",
                            "AdvertiserTrackingEnabled True", "ActivateApp"));
}

TEST_F(PluginsTest, TenjinConnectsOnEachConsentChangeAndResumeWithTheStoreOfThePlatform) {
    manager_->plugins = {tenjin_};
    Engine::Application::SetPlatform(Engine::DevicePlatform::iOS);
    manager_->Initialize();
    manager_->UpdateConsent(false);
    Engine::Application::SetPaused(true);
    Engine::Application::SetPaused(false);
    // Three groups of four calls: start-up opts in, the refusal opts out, and the pause and resume
    // together add one group that keeps the refusal. The store is "other" on iOS, against
    // "googleplay" on Android.
    EXPECT_THAT(Tenjin(), ElementsAre("OptIn", "SetAppStoreType other", "OptOutParams imei", "Connect",   //
                                      "OptOut", "SetAppStoreType other", "OptOutParams imei", "Connect",  //
                                      "OptOut", "SetAppStoreType other", "OptOutParams imei", "Connect"));

    tenjin_->IosSdkKey.clear();  // no key: no instance
    LogCapture log;
    // Initialising again builds a new Tenjin logger, which is how the emptied key takes effect.
    manager_->Initialize();
    manager_->LogEvent("lost");
    EXPECT_TRUE(log.Contains(Engine::LogType::Warning, "Failed to connect Tenjin"));
    // Still the twelve calls from the three groups above: neither the second start nor the "lost"
    // event reached the service.
    EXPECT_EQ(Tenjin().size(), 12u);
}

TEST_F(PluginsTest, ConversionValuesFollowTheStoredValue) {
    host_.CreateObject("none");
    LogCapture log;
    manager_->Initialize();
    manager_->ReportTenjinCVOnFirstGameRun();
    // The first run reports 0 and then 1, and the value reported last is the one that stays
    // stored.
    EXPECT_EQ(Tenjin::TenjinAnalytics::GetCV(), 1);
    EXPECT_TRUE(log.Contains("Updated conversion value: 0 low"));
    EXPECT_TRUE(log.Contains("Updated conversion value: 1 low"));

    struct Case {
        int stored;
        bool reported;
    };
    // 1 and 0 do not exceed the first-run value of 1 and are sent again; 2 and 7 exceed it, so
    // nothing goes out.
    for (auto [stored, reported] : {Case{1, true}, Case{0, true}, Case{2, false}, Case{7, false}}) {
        Tenjin::TenjinAnalytics::SetCV(stored);
        // Cleared in each round, so the size checked below counts this report alone.
        Services::TenjinPlugin::Record().Clear();
        manager_->ReportTenjinCVOnOtherGameRun();
        EXPECT_EQ(Tenjin().size(), reported ? 1u : 0u) << stored;
        if (reported) {
            EXPECT_EQ(Tenjin().front(), Engine::Format("UpdatePostbackConversionValue {0} low", stored));
        }
        // Reporting on a later run repeats the stored value and must not raise or reset it.
        EXPECT_EQ(Tenjin::TenjinAnalytics::GetCV(), stored);
    }

    struct Coarse {
        int value;
        Tenjin::CoarseValueType type;
    };
    // Both sides of each limit are tried: 15 is still LOW and 16 is MEDIUM, 29 is still MEDIUM and
    // 30 is HIGH.
    for (auto [value, type] : {Coarse{0, Tenjin::CoarseValueType::LOW}, Coarse{15, Tenjin::CoarseValueType::LOW},
                               Coarse{16, Tenjin::CoarseValueType::MEDIUM}, Coarse{29, Tenjin::CoarseValueType::MEDIUM},
                               Coarse{30, Tenjin::CoarseValueType::HIGH}})
        EXPECT_EQ(Tenjin::TenjinAnalytics::GetCoarseValueType(value), type) << value;
}

TEST_F(PluginsTest, WithoutTenjinNeitherReportDoesAnything) {
    manager_->plugins = {ga_};
    manager_->Initialize();
    // Removes any value left from before, so that finding no key afterwards shows that neither
    // report stored one.
    Engine::Storage::Preferences::DeleteKey("tenjin_cv");
    manager_->ReportTenjinCVOnFirstGameRun();
    manager_->ReportTenjinCVOnOtherGameRun();
    EXPECT_FALSE(Engine::Storage::Preferences::HasKey("tenjin_cv"));
}

// ---- the sample tester ----

TEST_F(PluginsTest, TheSampleSendsByKeyInTableOrderAndByItsButtons) {
    manager_->plugins = {engine_, tenjin_};
    auto& tester = host_.CreateObject("Tester").AddComponent<AnalyticsTester>();
    // Set before the first step, since that step runs the tester's Start, which needs the manager.
    tester.analyticsManager = manager_;
    host_.Step();  // Start initialises the manager
    ASSERT_TRUE(manager_->IsInitialized());
    // Start-up has already made calls to both services; clearing them lets the exact lists below
    // begin with the key events.
    Services::EngineAnalyticsPlugin::Record().Clear();
    Services::TenjinPlugin::Record().Clear();

    // Key 2 is pressed before key 1, yet the plain event of key 1 is expected first: the order of
    // the presses does not count.
    Engine::Input::InputInjection::Key("2", true);
    Engine::Input::InputInjection::Key("1", true);
    host_.Step();
    EXPECT_THAT(
        Services::EngineAnalyticsPlugin::Record().Calls(),
        ElementsAre(
            "CustomEvent This is test event",
            "CustomEvent This is test event with parameters {intValue=1, floatValue=1.11, stringValue=parameter, "
            "something default=}"));
    // Of the four parameters only the pair intValue, 1 reaches Tenjin, while the engine record
    // above has all of them.
    EXPECT_THAT(Tenjin(), ElementsAre("SendEvent This is test event",
                                      "SendEvent This is test event with parameters [intValue, 1]"));

    const auto buttons = Engine::UI::ImmediateGui::RecordOf(Engine::UI::GuiElementKind::Button);
    // An assertion that stops the test, because the lines below index up to button 6 and would
    // read past the end of a shorter list.
    ASSERT_EQ(buttons.size(), 7u);
    EXPECT_EQ(buttons[1].text, "LogParametersEvent");
    EXPECT_EQ(buttons[6].text, "LogRewardedAdRewardReceived");
    for (size_t i = 0; i < buttons.size(); ++i) {
        EXPECT_EQ(buttons[i].rect.x, 50);
        // The step of 125 is a height of 100 plus a gap of 25, so button 4 starts at 50 + 500 =
        // 550.
        EXPECT_EQ(buttons[i].rect.y, 50 + 125.0f * static_cast<float>(i));
        EXPECT_EQ(buttons[i].rect.width, 400);
        EXPECT_EQ(buttons[i].rect.height, 100);
    }
    LogCapture log;
    // The point is (250, 600), in the middle of button 4, which spans 50 to 450 across and 550 to
    // 650 down.
    Engine::UI::ImmediateGui::QueueClick({50 + 200, 50 + 125 * 4 + 50});  // centre of the rewarded failure button
    host_.Step();
    // Same height, but x = 500 lies beyond the right edge at 450, so this click must not add a
    // second failure line.
    Engine::UI::ImmediateGui::QueueClick({500, 50 + 125 * 4 + 50});  // beside it
    host_.Step();
    int failures = 0;
    // Lines are matched by their ending, so text in front of the message does not matter; each
    // match adds 1 to the count.
    for (const auto& line : log.messages())
        failures += line.ends_with("Log Rewarded Video Failure: This is test rewarded show ad failure event");
    EXPECT_EQ(failures, 1);
}

}  // namespace
