// The remote configuration handlers: the web one, started by Core, and the one combined with Firebase.

#include "sdk/foundation/webconfigurator/WebConfiguratorFixture_test.h"

namespace Vantorin::WebConfigurator {
namespace {

// ---- Remote configuration handlers ----

TEST_F(WebConfiguratorTest, WebHandlerAppliesTheDownloadBeforeItsCompletionAndServesJoinedCallers) {
    UseConfig(R"("waitForConsentBeforeDiffDownload":false)");
    StartAsCoreService();
    int applied = 0;
    service_->ConfigDiffApplied.Add([&applied] { ++applied; });
    auto handler = std::make_shared<WebConfiguratorRemoteConfigHandler>();
    EXPECT_FALSE(handler->IsAwaitable());
    // Holds the server's answer back until gate_.Open(), which makes the state during the download
    // observable.
    stall_ = true;
    Answer(200, R"({"game":{"speed":"7"}})");
    std::vector<std::string> seen;
    ::Engine::Testing::LogCapture log;
    // Captures the value and the event count at the moment of the callback: "first:7:1" means the
    // patch was in place and ConfigDiffApplied had been raised before the caller was told.
    handler->Initialize([&] { seen.push_back("first:" + ConfigValue("game/speed") + ":" + std::to_string(applied)); });
    Settle();
    EXPECT_TRUE(Requests().empty());  // Core has not started yet
    Core::InitializationSucceeded().Raise();
    ASSERT_TRUE(Until([&] { return !Requests().empty(); }));
    EXPECT_TRUE(WebConfiguratorRemoteConfigHandler::IsLoadingRemoteConfig());
    // A second object, not a second call on the first: joining works across handlers because the
    // waiting callbacks and the loading flag are static.
    auto other = std::make_shared<WebConfiguratorRemoteConfigHandler>();
    other->Initialize([&] { seen.push_back("second"); });
    EXPECT_EQ(log.Count("Web Configurator Remote Config Handler config download already in progress"), 1);
    gate_.Open();
    ASSERT_TRUE(Until([&] { return seen.size() == 2; }));
    EXPECT_EQ(seen, (std::vector<std::string>{"first:7:1", "second"}));
    EXPECT_EQ(Requests().size(), 1u);
    EXPECT_EQ(log.Count("Web Configurator Remote Config Handler diff download result isSuccess = 'True'"), 1);
    EXPECT_TRUE(WebConfiguratorRemoteConfigHandler::IsRemoteConfigLoaded());
    EXPECT_FALSE(WebConfiguratorRemoteConfigHandler::IsLoadingRemoteConfig());

    // A failed download brings back the cached diff.
    WriteCache(R"({"game":{"speed":"2"}})");
    // The cache now holds speed 2 while 7 is in force, so reading 2 afterwards can only come from
    // the cache.
    Answer(500, "down");
    bool done = false;
    // A finished run does not block the next one: the same handler can be initialised again and
    // waits for Core's event anew.
    handler->Initialize([&] { done = true; });
    Core::InitializationSucceeded().Raise();
    ASSERT_TRUE(Until([&] { return done; }));
    EXPECT_EQ(ConfigValue("game/speed"), "2");
    // Applying the cached diff is announced as well, so the count goes from 1 to 2.
    EXPECT_EQ(applied, 2);
    EXPECT_EQ(log.Count("Web Configurator Remote Config Handler diff download result isSuccess = 'False'"), 1);

    // Once deinitialised, downloads of others are not applied through it.
    bool stopped = false;
    handler->Deinitialize([&] { stopped = true; });
    EXPECT_TRUE(stopped);
    Answer(200, R"({"game":{"speed":"9"}})");
    // This download goes to the service directly. It succeeds and is cached, but the handler no
    // longer listens, so nobody applies the 9.
    auto outcome = Download();
    ASSERT_TRUE(Until([&] { return outcome->done; }));
    EXPECT_EQ(ConfigValue("game/speed"), "2");
}

TEST_F(WebConfiguratorTest, CoreStartsTheWebHandlerWhichPatchesLiveNodesAndFallsBackToTheCacheOffline) {
    ::Engine::Testing::TempFolder resources{"sdk-webconfigurator-handler"};
    // The configuration names the handler by its dotted type name, so Core creates it and the test
    // never builds one itself. Automatic start is off, which leaves the moment of starting to
    // startCore.
    resources.Write(
        "Core/config.json",
        R"({"servicesFacade":{"initializeCoreAutomatically":"false",)"
        R"("remoteConfigHandlerTypeName":"Vantorin.WebConfigurator.WebConfiguratorRemoteConfigHandler"},)"
        R"("ConfigServiceConfigNode":{"waitForConsentBeforeDiffDownload":false,"webRequestConfiguration":{"requestUrl":")" +
            server_.Url("/api/v1/") + R"("}},"diffInfo":{"diffUuid":"","experimentUuid":""}})");
    resources.Write("Core/BuildDefines/platformInfo.txt", "3");
    ::Engine::Storage::Resources::SetRoot(resources.path());
    const auto startCore = [this] {
        Platform::ResetForTests();
        ConfigTools::ResetConfigCache();
        // Narrows discovery to two assemblies for this start; the limit is lifted right after
        // Initialize so that it does not reach other tests.
        Core::LimitServiceDiscoveryTo(std::vector<std::string>{FoundationAssemblyName, "Vantorin.WebConfigurator"});
        std::optional<bool> started;
        Core::Initialize([&started](bool result) { started = result; });
        Core::LimitServiceDiscoveryTo(std::nullopt);
        // Checked without waiting: the handler is not awaitable, so Core reports its result while
        // the download may still be running.
        EXPECT_EQ(started, true);
        return Core::GetService<WebConfiguratorService>();
    };
    Answer(200, R"({"diffInfo":{"diffUuid":"d-1"}})");
    const auto started = startCore();
    ASSERT_NE(started, nullptr);
    // Taken before the download lands, because the patch has to change this very object; a
    // replaced node would leave holders of the old pointer with stale values.
    const auto liveNode = started->RemoteDiffConfigNode();
    ASSERT_NE(liveNode, nullptr);
    int updated = 0;
    liveNode->UpdatedExternally.Add([&updated] { ++updated; });
    ASSERT_TRUE(Until([] { return WebConfiguratorRemoteConfigHandler::IsRemoteConfigLoaded(); }));
    EXPECT_EQ(liveNode->diffUuid, "d-1");
    EXPECT_EQ(updated, 1);
    EXPECT_TRUE(started->HasAppliedConfigDiff());
    EXPECT_TRUE(
        Utility::FileUtility::FileExists(ConfigTools::LastPatchFilename, Utility::TargetDirectory::PersistentDataPath));

    // Next start, the server is gone: the cached diff is applied (the stored patch is dropped, so only
    // the cache can bring the value back).
    server_.Stop();
    Utility::FileUtility::DeleteFile(ConfigTools::LastPatchFilename, Utility::TargetDirectory::PersistentDataPath);
    Core::ResetForTests();
    // The flag from the first start is still true, and without this reset the wait below would end
    // before the second start had applied anything.
    WebConfiguratorRemoteConfigHandler::ResetForTests();
    const auto again = startCore();
    ASSERT_NE(again, nullptr);
    ASSERT_TRUE(Until([] { return WebConfiguratorRemoteConfigHandler::IsRemoteConfigLoaded(); }));
    EXPECT_TRUE(again->HasAppliedConfigDiff());
    EXPECT_EQ(again->RemoteDiffConfigNode()->diffUuid, "d-1");
}

TEST_F(WebConfiguratorTest, CombinedHandlerLetsTheFirebaseDiffWinWhereBothSetAValue) {
    UseConfig(R"("waitForConsentBeforeDiffDownload":false)");
    StartAsCoreService(true);
    auto handler = std::make_shared<WebConfiguratorAndFirebaseRemoteConfigHandler>();
    Core::InitializationSucceeded().Raise();
    handler->Initialize(nullptr);
    struct Case {
        std::string web, firebase, merged;
    };
    // The first row overlaps on b: 2 from the web gives way to 3, while a is kept. The second has
    // equal sides, and in the last two a missing side hands the result to the other.
    const std::vector<Case> cases = {
        {R"({"game":{"a":"1","b":"2"}})", R"({"game":{"b":"3"}})", R"({"game":{"a":"1","b":"3"}})"},
        {R"({"game":{"a":"1"}})", R"({"game":{"a":"1"}})", R"({"game":{"a":"1"}})"},
        {R"({"game":{"a":"1"}})", "", R"({"game":{"a":"1"}})"},
        {"", R"({"game":{"b":"3"}})", R"({"game":{"b":"3"}})"},
    };
    for (const auto& c : cases) {
        WriteCache(c.web);
        handler->SetLastDownloadedFirebaseConfigDiff(c.firebase);
        EXPECT_EQ(json::parse(handler->GetMergedConfigDiff()), json::parse(c.merged)) << c.web << " + " << c.firebase;
    }
    // Equal diffs are handed on as they are, unmerged.
    WriteCache("{ \"game\" : {\"a\":\"1\"} }");
    // Parsing and writing the text again would lose the odd spacing, so getting it back unchanged
    // shows that no merge ran.
    handler->SetLastDownloadedFirebaseConfigDiff("{ \"game\" : {\"a\":\"1\"} }");
    EXPECT_EQ(handler->GetMergedConfigDiff(), "{ \"game\" : {\"a\":\"1\"} }");

    // A malformed Firebase value does not cost the web diff.
    WriteCache(R"({"game":{"a":"1"}})");
    handler->SetLastDownloadedFirebaseConfigDiff("{not json");
    ::Engine::Testing::LogCapture log;
    EXPECT_EQ(handler->GetMergedConfigDiff(), R"({"game":{"a":"1"}})");
    EXPECT_FALSE(log.messages(::Engine::LogType::Error).empty());

    handler->SetLastDownloadedFirebaseConfigDiff(R"({"game":{"b":"5"}})");
    // A new object has nothing in memory, so its value must come from preferences; the save and
    // reload make sure that it really reached storage.
    auto restarted = std::make_shared<WebConfiguratorAndFirebaseRemoteConfigHandler>();
    ASSERT_TRUE(Prefs::Save().Ok());
    Prefs::Reload();
    EXPECT_EQ(restarted->LastDownloadedFirebaseConfigDiff(), R"({"game":{"b":"5"}})");
    EXPECT_EQ(Prefs::GetString(WebConfiguratorAndFirebaseRemoteConfigHandler::FirebaseDiffCacheKey),
              R"({"game":{"b":"5"}})");
}

TEST_F(WebConfiguratorTest, CombinedHandlerFinishesWhenBothSidesHaveAndPatchesQuietlyFromFirebase) {
    UseConfig(R"("waitForConsentBeforeDiffDownload":false)");
    StartAsCoreService(true);
    WriteCache(R"({"game":{"speed":"1","name":"web"}})");
    int applied = 0;
    service_->ConfigDiffApplied.Add([&applied] { ++applied; });
    auto handler = std::make_shared<WebConfiguratorAndFirebaseRemoteConfigHandler>();
    EXPECT_FALSE(handler->IsAwaitable());
    int finished = 0;
    handler->Initialize([&finished] { ++finished; });
    ::Engine::Testing::LogCapture log;
    // Called before Core has started: the second callback joins the first, so both run when the
    // handler finishes and the count jumps from 0 to 2.
    handler->Initialize([&finished] { ++finished; });
    EXPECT_EQ(log.Count("Web Configurator and Firebase Remote Config Handler config already initializing"), 1);
    Answer(500, "down");
    Core::InitializationSucceeded().Raise();
    ASSERT_EQ(firebase_->fetches.size(), 1u);
    Settle();
    // The web request failed, so the cached web diff is applied through the service, which is why
    // this application is announced.
    ASSERT_TRUE(Until([&] { return applied == 1; }));
    EXPECT_EQ(ConfigValue("game/name"), "web");
    EXPECT_EQ(finished, 0);  // Firebase has not answered

    // The value under CORE_CONFIG_DIFF is laid over the web diff: name becomes "fire" and speed
    // keeps 1 from the web.
    firebase_->Answer({{"CORE_CONFIG_DIFF", R"({"game":{"name":"fire"}})"}, {"other", "x"}});
    EXPECT_EQ(finished, 2);
    EXPECT_EQ(applied, 1);  // patched, not announced
    EXPECT_EQ(ConfigValue("game/name"), "fire");
    EXPECT_EQ(ConfigValue("game/speed"), "1");
    EXPECT_EQ(Prefs::GetString(WebConfiguratorAndFirebaseRemoteConfigHandler::FirebaseDiffCacheKey),
              R"({"game":{"name":"fire"}})");

    // Updates after start-up are taken too; the second argument names the changed keys.
    firebase_->updated.Raise({{"CORE_CONFIG_DIFF", R"({"game":{"name":"later"}})"}}, {"CORE_CONFIG_DIFF"});
    EXPECT_EQ(ConfigValue("game/name"), "later");
    EXPECT_EQ(applied, 1);

    // A cut Firebase value is refused before it replaces the stored one.
    firebase_->updated.Raise({{"CORE_CONFIG_DIFF", R"({"game":{"name":"cu)"}}, {"CORE_CONFIG_DIFF"});
    EXPECT_EQ(ConfigValue("game/name"), "later");
    EXPECT_EQ(Prefs::GetString(WebConfiguratorAndFirebaseRemoteConfigHandler::FirebaseDiffCacheKey),
              R"({"game":{"name":"later"}})");
    EXPECT_TRUE(log.Contains("Firebase config diff under 'CORE_CONFIG_DIFF' is not one complete JSON object"));

    // A web download applies the merge through the service.
    Answer(200, R"({"game":{"speed":"8","name":"web2"}})");
    auto outcome = Download();
    ASSERT_TRUE(Until([&] { return outcome->done; }));
    // Unlike a Firebase value, a web download is announced, so the count rises to 2. The merge
    // takes speed 8 from the web and keeps the stored Firebase name over "web2".
    EXPECT_EQ(applied, 2);
    EXPECT_EQ(ConfigValue("game/speed"), "8");
    EXPECT_EQ(ConfigValue("game/name"), "later");

    // A null callback is accepted; afterwards the handler ignores Firebase updates.
    handler->Deinitialize(nullptr);
    firebase_->updated.Raise({{"CORE_CONFIG_DIFF", R"({"game":{"name":"gone"}})"}}, {"CORE_CONFIG_DIFF"});
    EXPECT_EQ(ConfigValue("game/name"), "later");
}

TEST_F(WebConfiguratorTest, CombinedHandlerWithoutFirebaseFinishesWithTheWebSide) {
    UseConfig(R"("waitForConsentBeforeDiffDownload":false)");
    StartAsCoreService(false);
    auto handler = std::make_shared<WebConfiguratorAndFirebaseRemoteConfigHandler>();
    bool finished = false;
    ::Engine::Testing::LogCapture log;
    Answer(200, R"({"game":{"speed":"4"}})");
    handler->Initialize([&finished] { finished = true; });
    Core::InitializationSucceeded().Raise();
    EXPECT_EQ(
        log.Count("Web Configurator and Firebase remote handler could not find Firebase remote config service. It is "
                  "recommended to either install Firebase or use another remote config handler."),
        1);
    // No Firebase answer can arrive here, so the web side alone must end the wait.
    ASSERT_TRUE(Until([&] { return finished; }));
    EXPECT_EQ(ConfigValue("game/speed"), "4");
}

}  // namespace
}  // namespace Vantorin::WebConfigurator
