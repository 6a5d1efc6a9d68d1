// The web configurator's analytics: the diff the player runs, attribution data and the experiment property.

#include "sdk/foundation/webconfigurator/WebConfiguratorFixture_test.h"

namespace Vantorin::WebConfigurator {
namespace {

// ---- Analytics and attribution data ----

class FakeFirebaseAnalytics : public Firebase::IFirebaseService {
public:
    // Kept as a list in call order, so the tests also check which property is set first and that
    // none is set twice.
    std::vector<std::pair<std::string, std::string>> properties;
    std::vector<std::pair<std::string, std::map<std::string, std::string>>> events;

    void SetUserPropertyString(const std::string& name, const std::optional<std::string>& value) override {
        // An unset value is recorded as an empty text, so the tests cannot tell the two apart.
        properties.emplace_back(name, value.value_or(""));
    }
    void LogEvent(const std::string& name, const Firebase::EventParameters& parameters) override {
        std::map<std::string, std::string> texts;
        // The cast throws unless the value is exactly a std::string, so this also pins the type
        // that AnalyticsWrapper puts into the parameters.
        for (const auto& [key, value] : parameters) texts[key] = std::any_cast<std::string>(value);
        events.emplace_back(name, texts);
    }
    void LogEvent(const std::string& name) override { events.emplace_back(name, std::map<std::string, std::string>{}); }
    void LogEventOnce(const std::string& name) override { LogEvent(name); }
    void SetConsent(bool) override {}
    void SetUserId(const std::string&) override {}
    std::optional<std::string> AppInstanceId() const override { return std::nullopt; }
    void SetAppInstanceId(std::optional<std::string>) override {}
    bool IsInitialized() const override { return true; }
    void Initialize() override {}
    void Deinitialize() override {}
};

using Pairs = std::vector<std::pair<std::string, std::string>>;

TEST_F(WebConfiguratorTest, AppliedDiffsTellAnalyticsWhichDiffThePlayerRuns) {
    UseConfig(R"("waitForConsentBeforeDiffDownload":false)");
    auto analytics = std::make_shared<FakeFirebaseAnalytics>();
    // Set before the service is created and initialized, so that its analytics find the fake.
    Core::SetServices({analytics});
    service_ = std::make_shared<WebConfiguratorService>();
    service_->Initialize();
    struct Case {
        std::string diffInfo;
        Pairs properties;
        std::size_t events;
    };
    // The cases follow the branches of SetUpConfigDiffAnalytics: a group diff fills groupDiffUuid,
    // empties diffUuid and sends one event; an experiment diff does the reverse without an event;
    // an empty diff id touches nothing, even with an experiment present.
    const std::vector<Case> cases{
        {R"({"diffUuid":"D","experimentUuid":""})", {{"groupDiffUuid", "D"}, {"diffUuid", ""}}, 1},
        {R"({"diffUuid":"E","experimentUuid":"x"})", {{"diffUuid", "E"}, {"groupDiffUuid", ""}}, 0},
        {R"({"diffUuid":"","experimentUuid":"x"})", {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.diffInfo);
        // One service and one fake serve all the cases, so what the previous case recorded has to
        // go first.
        analytics->properties.clear();
        analytics->events.clear();
        ::Engine::Testing::LogCapture log;
        service_->ApplyConfigDiff(R"({"diffInfo":)" + c.diffInfo + "}");
        EXPECT_EQ(analytics->properties, c.properties);
        // An assertion that ends the test, because the checks below read events[0].
        ASSERT_EQ(analytics->events.size(), c.events);
        if (c.events) {
            EXPECT_EQ(analytics->events[0].first, "groupDiff");
            EXPECT_EQ(analytics->events[0].second, (std::map<std::string, std::string>{{"uuid", "D"}}));
            EXPECT_TRUE(log.Contains("Analytics Wrapper logged event 'groupDiff' with '1' parameter(s)\n'uuid':'D'"));
        }
        // The empty id stops the handler before it sets a property, and the single warning is the
        // only trace it leaves.
        if (c.properties.empty()) {
            EXPECT_EQ(
                log.Count("Could not set analytics. Diff Uuid in retrieved diff is null or empty. Make sure config and "
                          "schema are uploaded for current version of the application"),
                1);
        }
    }

    // Without Firebase the properties are only written to the log.
    Core::SetServices({});
    // A new service is started after the services were replaced, so that it does not go on with
    // the fake from the cases above.
    service_ = std::make_shared<WebConfiguratorService>();
    service_->Initialize();
    ::Engine::Testing::LogCapture log;
    service_->ApplyConfigDiff(std::string(R"({"diffInfo":{"diffUuid":"G","experimentUuid":""}})"));
    EXPECT_TRUE(log.Contains("Analytics Wrapper failed to set (Firebase not installed) user property 'diffUuid':''"));
    EXPECT_TRUE(
        log.Contains("Analytics Wrapper failed to set (Firebase not installed) user property 'groupDiffUuid':'G'"));
    EXPECT_TRUE(log.Contains(
        "Analytics Wrapper failed to log event (Firebase not installed) 'groupDiff' with '1' parameter(s)"));
}

TEST_F(WebConfiguratorTest, AttributionSourceIsEnabledOnlyForTheWebConfiguratorHandlers) {
    // The rows with other namespaces show that only the end of the name matters, and the one
    // ending in "Old" that the handler's name must stand at the very end.
    const std::vector<std::pair<std::string, bool>> cases{
        {"Vantorin.WebConfigurator.WebConfiguratorRemoteConfigHandler", true},
        {"Vantorin.WebConfigurator.WebConfiguratorAndFirebaseRemoteConfigHandler", true},
        {"Game.WebConfiguratorRemoteConfigHandler", true},
        {"Vantorin.Initialization.PluginsRemoteConfigHandler", false},
        {"Vantorin.WebConfigurator.WebConfiguratorRemoteConfigHandlerOld", false},
        {"", false},
    };
    // No services are needed, because the decision reads nothing but the running config.
    Core::SetServices({});
    for (const auto& [handler, enabled] : cases) {
        Core::SetConfig(
            ConfigTools::LoadConfig(R"({"servicesFacade":{"remoteConfigHandlerTypeName":")" + handler + R"("}})"));
        EXPECT_EQ(WebConfiguratorAttributionAdditionalDataSource().Enabled(), enabled) << handler;
    }
}

TEST_F(WebConfiguratorTest, AttributionDataNamesTheExperimentOrOptionallyTheGroupDiff) {
    struct Case {
        std::string node, diffInfo;
        Pairs data;
    };
    // In order: the short id S wins although diff D is there too; without a short id and without
    // the flag nothing is sent; with the flag the group diff D is sent; with the flag but no diff
    // id there is again nothing to send.
    const std::vector<Case> cases{
        {"", R"("experimentUuid":"x","experimentDiffShortId":"S","diffUuid":"D")", {{"di", "S"}}},
        {"", R"("experimentUuid":"","experimentDiffShortId":"","diffUuid":"D")", {}},
        {R"("sendGroupDiffToAppsFlyer":true)",
         R"("experimentUuid":"","experimentDiffShortId":"","diffUuid":"D")",
         {{"di", "D"}}},
        {R"("sendGroupDiffToAppsFlyer":true)", R"("experimentUuid":"","experimentDiffShortId":"","diffUuid":"")", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.node + " " + c.diffInfo);
        UseConfig(c.node, c.diffInfo);
        StartAsCoreService();
        // Applying without a diff still counts as an application, so the source below answers at
        // once from the diff info given to UseConfig.
        service_->ApplyConfigDiff(std::nullopt);
        WebConfiguratorAttributionAdditionalDataSource source;
        auto data = source.GetAdditionalDataAsync();
        ASSERT_TRUE(data.IsCompleted());
        EXPECT_EQ(data.Result(), c.data);
    }

    // Without the service: nothing, at once.
    Core::SetServices({});
    ::Engine::Testing::LogCapture log;
    // The temporary source is gone after this statement; the returned task already holds its empty
    // result and does not need it.
    auto none = WebConfiguratorAttributionAdditionalDataSource().GetAdditionalDataAsync();
    ASSERT_TRUE(none.IsCompleted());
    EXPECT_TRUE(none.Result().empty());
    EXPECT_TRUE(log.Contains("WebConfiguratorAttributionAdditionalDataSource Web Configurator service not found "));
}

TEST_F(WebConfiguratorTest, AttributionDataWaitsForTheFirstApplicationOrGivesUpOnTheNextExperiment) {
    UseConfig(R"("waitForConsentBeforeDiffDownload":false)", R"("experimentUuid":"exp-old")");
    StartAsCoreService();
    {
        WebConfiguratorAttributionAdditionalDataSource source;
        auto data = source.GetAdditionalDataAsync();
        // No diff has been applied to this service yet, so the source has to leave its task open.
        EXPECT_FALSE(data.IsCompleted());
        service_->ApplyConfigDiff(
            std::string(R"({"diffInfo":{"experimentUuid":"x","experimentDiffShortId":"S1","diffUuid":"D1"}})"));
        // The task completes within ApplyConfigDiff itself; no frame is stepped in between.
        ASSERT_TRUE(data.IsCompleted());
        EXPECT_EQ(data.Result(), (Pairs{{"di", "S1"}}));
    }
    {
        // A source that goes away while it waits leaves nothing behind on the service.
        WebConfiguratorService* raw = nullptr;
        {
            // The service from the first block has applied a diff already and would answer at
            // once, so the wait needs a freshly started one.
            UseConfig(R"("waitForConsentBeforeDiffDownload":false)", R"("experimentUuid":"exp-old")");
            StartAsCoreService();
            raw = service_.get();
            WebConfiguratorAttributionAdditionalDataSource source;
            (void)source.GetAdditionalDataAsync();
        }
        // The source has been destroyed with its task still open. This raises the event it waited
        // for, and a handler left on the service would now reach a dead object; there is no
        // expectation here beyond getting through the call.
        raw->ApplyConfigDiff(std::nullopt);
    }

    // Out of time: the data as it stands, and the next new experiment is refused.
    WriteCache(R"({"cached":"1"})");
    WebConfiguratorAttributionAdditionalDataSource source;
    // This path answers without waiting for an application, and the same call schedules the
    // refusal that the download below runs into.
    EXPECT_EQ(source.GetAdditionalDataAfterTimeout(), (Pairs{{"di", "S1"}}));
    Answer(200, R"({"diffInfo":{"experimentUuid":"exp-new","diffUuid":"d2"}})");
    ::Engine::Testing::LogCapture log;
    auto outcome = Download();
    ASSERT_TRUE(Until([&] { return outcome->done; }));
    // The server's answer brings a new experiment, so the download hands back the cached text in
    // its place.
    EXPECT_EQ(outcome->content, R"({"cached":"1"})");
    // Polled separately, so the test does not depend on the message being logged before the
    // download reports that it is done.
    ASSERT_TRUE(Until([&] { return log.Contains("Diff distribution canceled for experiment 'exp-new' diff 'd2'"); }));
}

}  // namespace
}  // namespace Vantorin::WebConfigurator

namespace Vantorin::WebConfigurator {
namespace {

TEST_F(WebConfiguratorTest, TrackEventsSetsTheExperimentPropertyShortlyAfterTheDiffChanges) {
    UseConfig(R"("waitForConsentBeforeDiffDownload":false)");
    // The server fails, so the download started by the handler brings no diff of its own and D7
    // can only come from the explicit ApplyConfigDiff.
    Answer(500, "down");
    StartAsCoreService();
    ::Engine::Testing::LogCapture log;
    // With no Firebase service the wrapper only logs, so the test follows the behaviour through
    // the log.
    auto behaviour =
        std::make_unique<Analytics::TrackEventsBehaviour>(std::make_shared<Analytics::AnalyticsWrapper>(nullptr));
    Core::InitializationSucceeded().Raise();
    // Exactly one: the constructor found Core not yet started and left the tracking to the event
    // raised above.
    EXPECT_EQ(log.Count("AnalyticsBehaviour TrackEvent"), 1);
    // TrackEvent initializes the handler as its last step, which shows here as a load in progress.
    EXPECT_TRUE(WebConfiguratorRemoteConfigHandler::IsLoadingRemoteConfig());

    service_->ApplyConfigDiff(std::string(R"({"diffInfo":{"experimentUuid":"x","diffUuid":"D7"}})"));
    // 0.05 seconds is short of the 0.1 second delay, and the next step brings the total to 0.15,
    // which is past it.
    host_.StepSeconds(0.05f);
    EXPECT_FALSE(log.Contains("AnalyticsBehaviour SetUserProperty diffUuid: D7"));
    host_.StepSeconds(0.1f);
    EXPECT_TRUE(log.Contains("AnalyticsBehaviour SetUserProperty diffUuid: D7"));

    // Gone while it waits: nothing is set.
    service_->ApplyConfigDiff(std::string(R"({"diffInfo":{"experimentUuid":"y","diffUuid":"D8"}})"));
    behaviour.reset();
    // Twice the length of the delay, so a wait still pending would have ended by the check below.
    host_.StepSeconds(0.2f);
    EXPECT_FALSE(log.Contains("AnalyticsBehaviour SetUserProperty diffUuid: D8"));
}

}  // namespace
}  // namespace Vantorin::WebConfigurator
