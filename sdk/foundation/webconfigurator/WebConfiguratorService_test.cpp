// The web configurator's service: its node, requests, answers, diff cancellation, the Firebase switch, start-up.

#include "sdk/foundation/webconfigurator/WebConfiguratorFixture_test.h"

namespace Vantorin::WebConfigurator {
namespace {

// ---- Configuration node ----

TEST_F(WebConfiguratorTest, NodeChoosesApplicationIdAndVersionConfig) {
    WebConfiguratorConfigNode node;
    node.prellixHubAppId = "hub";
    node.firebaseProjectId = "fire";
    node.panelApplicationId = "manual";
    const std::vector<std::pair<ApplicationIdSource, std::string>> sources{
        {ApplicationIdSource::Manual, "manual"},
        {ApplicationIdSource::ImportedPrellixHubAppId, "hub"},
        {ApplicationIdSource::ImportedFirebaseProjectId, "fire"}};
    for (const auto& [source, id] : sources) {
        node.panelApplicationIdSource = source;
        EXPECT_EQ(node.PanelApplicationId(), id);
    }
    // A value outside the enum makes the lookup throw instead of returning an id.
    node.panelApplicationIdSource = static_cast<ApplicationIdSource>(7);
    EXPECT_ANY_THROW(node.PanelApplicationId());

    node.panelApplicationIdSource = ApplicationIdSource::ImportedFirebaseProjectId;
    // The list is still unset at this point, and the lookup answers with null.
    EXPECT_EQ(node.GetPlatformVersionConfig("Android"), nullptr);
    // The current application id is "fire". For Android the first row belongs to "other" and is
    // passed over, and the third fits because an empty application id matches any application. For
    // iOS the second row matches exactly.
    node.platformVersionConfigs = std::vector<PlatformVersionConfig>{
        {"other", "Android", "1.4.0", "u-other"}, {"fire", "iOS", "1.4.0", "u-ios"}, {"", "Android", "1.4.0", "u-any"}};
    ASSERT_NE(node.GetPlatformVersionConfig("Android"), nullptr);
    EXPECT_EQ(node.GetPlatformVersionConfig("Android")->platformVersionConfigUuid, "u-any");
    EXPECT_EQ(node.GetVersionConfigUuid("iOS"), "u-ios");

    ::Engine::Testing::LogCapture log;
    EXPECT_EQ(node.GetVersionConfigUuid("Linux"), std::nullopt);
    EXPECT_TRUE(log.Contains(::Engine::LogType::Warning, "Version Config was not uploaded for platform 'Linux'"));
    // The custom name replaces 1.4.0 as the current version, so the Android entry uploaded for
    // 1.4.0 no longer counts: its id is withheld and a warning names both versions.
    node.useCustomVersionName = true;
    node.customVersionName = "2.0-custom";
    EXPECT_EQ(node.ApplicationVersionName(), "2.0-custom");
    EXPECT_EQ(node.GetVersionConfigUuid("Android"), std::nullopt);
    EXPECT_TRUE(log.Contains(
        ::Engine::LogType::Warning,
        "Version Config was uploaded for version '1.4.0', which is different from current version '2.0-custom'"));
    node.SetVersionConfigUuid("Android", "2.0-custom", "u-custom");
    EXPECT_EQ(node.GetVersionConfigUuid("Android"), "u-custom");
    // No row exists for this platform, so one is appended, and it carries the current application
    // id "fire" rather than an empty one.
    node.SetVersionConfigUuid("Linux", "2.0-custom", "u-linux");
    EXPECT_EQ(node.platformVersionConfigs->back().applicationId, "fire");

    node.useCustomVersionName = false;
    EXPECT_EQ(node.ApplicationVersionName(), "1.4.0");
    // The name is stored although the switch is off; the warning tells the caller that it has no
    // effect yet.
    node.SetApplicationVersionName("3.0");
    EXPECT_EQ(node.customVersionName, "3.0");
    EXPECT_TRUE(log.Contains(
        ::Engine::LogType::Warning,
        "Setting version name, but the 'useCustomVersionName' is disabled, so this value will not be used. "
        "Enable 'useCustomVersionName' manually."));
}

TEST_F(WebConfiguratorTest, NodeUpgradesTableAndSchemaMarks) {
    WebConfiguratorConfigNode manual;
    manual.panelApplicationId = "typed";
    // Version 0 makes the upgrade run. The typed id settles the source as Manual and the version
    // becomes 1, so the second call finds nothing left to do and returns false.
    manual.version = 0;
    EXPECT_TRUE(manual.UpgradeVersion());
    EXPECT_EQ(manual.panelApplicationIdSource, ApplicationIdSource::Manual);
    EXPECT_EQ(manual.version, 1);
    EXPECT_TRUE(manual.panelApplicationIdSourceSettled);
    EXPECT_FALSE(manual.UpgradeVersion());
    // Without a typed id the source settles on the imported hub id, and settling is likewise done
    // once.
    WebConfiguratorConfigNode imported;
    EXPECT_TRUE(imported.SettlePanelApplicationIdSource());
    EXPECT_EQ(imported.panelApplicationIdSource, ApplicationIdSource::ImportedPrellixHubAppId);
    EXPECT_FALSE(imported.SettlePanelApplicationIdSource());

    // The comparison covers order as well as content. The right-hand names are what a request by
    // name sends as platform_id, for example "android-gp" for Android.
    const std::vector<std::pair<std::string, std::string>> table{{"iOS", "ios"},
                                                                 {"macOS", "macos"},
                                                                 {"tvOS", "tvos"},
                                                                 {"Android", "android-gp"},
                                                                 {"Amazon", "android-amazon"},
                                                                 {"Samsung", "android-samsung"},
                                                                 {"SamsungTV", "samsung-tv"},
                                                                 {"Linux", "linux"},
                                                                 {"WindowsStandalone", "windows-standalone"},
                                                                 {"WSAPlayer", "wsa-player"},
                                                                 {"Editor", "engine-editor"}};
    EXPECT_EQ(PlatformNamesMappings::All(), table);
    EXPECT_EQ(PlatformNamesMappings::Find("PS4"), std::nullopt);

    // The schema of the node marks the address and the endpoints.
    const auto* nodeType = ::Engine::TypeRegistry::Instance().Of<WebConfiguratorConfigNode>();
    const auto* type = ::Engine::TypeRegistry::Instance().Of<Configuration::WebRequestConfiguration>();
    ASSERT_NE(type, nullptr);
    const auto schema = Serialization::Json::JsonSchemaGenerator().Generate(nodeType);
    ASSERT_NE(schema, nullptr);
    std::vector<std::string> marked;
    // Goes through all fields of the request settings rather than the four expected ones, so a
    // mark on a further field, such as the timeout, fails the test too.
    for (const auto& field : type->Fields()) {
        const auto* definition = schema->GetFieldDefinition(field.Name(), type);
        ASSERT_NE(definition, nullptr) << field.Name();
        ASSERT_NE(definition->fieldInfo, nullptr);
        const auto* mark =
            definition->fieldInfo->GetAttribute<Serialization::JsonSchema::JsonDisableRemoteChangesAttribute>();
        if (mark) {
            EXPECT_EQ(mark->SchemaPropertyName(), "disableRemoteChanges");
            marked.push_back(field.Name());
        }
    }
    EXPECT_EQ(marked, (std::vector<std::string>{"requestUrl", "getDiffEndpoint", "getDiffByNameEndpoint",
                                                "cancelExperimentDiffDistributionEndpoint"}));
}

TEST_F(WebConfiguratorTest, ShippedConfigurationHasTheNodesAtTheirDefaults) {
    const auto shipped = ConfigTools::LoadConfigText(false);
    ASSERT_TRUE(shipped);
    const auto config = ConfigTools::LoadConfig(*shipped);
    const auto node = config->GetConfigNode<WebConfiguratorConfigNode>(WebConfiguratorConfigNode::ConfigKey);
    // A node built in code is the yardstick, so the shipped file and the defaults in the class
    // cannot drift apart unnoticed.
    const WebConfiguratorConfigNode defaults;
    EXPECT_EQ(node->webRequestConfiguration.requestUrl, defaults.webRequestConfiguration.requestUrl);
    EXPECT_TRUE(node->webRequestConfiguration.requestUrl.starts_with("https://"));
    // Request paths such as /api/v1/runtime/get-diff continue from this ending, final slash
    // included.
    EXPECT_TRUE(node->webRequestConfiguration.requestUrl.ends_with("/api/v1/"));
    EXPECT_EQ(node->webRequestConfiguration.timeoutSeconds, 10);
    EXPECT_TRUE(node->waitForConsentBeforeDiffDownload);
    EXPECT_FALSE(node->enableFirebaseFallback);
    EXPECT_EQ(node->panelApplicationIdSource, ApplicationIdSource::ImportedPrellixHubAppId);
    EXPECT_EQ(node->platformVersionConfigs, std::nullopt);
    EXPECT_EQ(node->customVersionName, std::nullopt);
    EXPECT_EQ(ValueOf(config->GetProperty("diffInfo/diffUuid")), "");
    // The shipped handler is neither of the two web configurator handlers; a configuration has to
    // name one of those to use it.
    EXPECT_EQ(ValueOf(config->GetProperty("servicesFacade/remoteConfigHandlerTypeName")),
              "Vantorin.Initialization.PluginsRemoteConfigHandler");
}

// ---- Requests ----

TEST_F(WebConfiguratorTest, ByVersionConfigSendsItsBodyAndKeepsTheSeed) {
    // The row fits platform Android and version 1.4.0, and its empty application id fits any
    // application, so the request can go by its id vc-1 to get-diff instead of get-diff-by-name.
    UseConfig(
        R"("platformVersionConfigs":[{"applicationId":"","platformName":"Android","versionName":"1.4.0","platformVersionConfigUuid":"vc-1"}])",
        R"("experimentUuid":"exp-1","diffUuid":"diff-1")");
    // With the legal question answered beforehand, the default wait for consent does not hold the
    // request back.
    consent_->asked = true;
    Start();
    auto first = Download();
    ASSERT_TRUE(Until([&] { return first->done; }));
    EXPECT_TRUE(first->success);
    ASSERT_EQ(Requests().size(), 1u);
    const auto request = Requests()[0];
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, "/api/v1/runtime/get-diff");
    EXPECT_EQ(request.contentType, "application/json");
    auto body = json::parse(request.body);
    ASSERT_TRUE(Prefs::HasKey(ConfigDiffDownload::PlayerSeedPrefName));
    const float seed = Prefs::GetFloat(ConfigDiffDownload::PlayerSeedPrefName);
    // The seed lies in [0, 1): zero is allowed, one is not.
    EXPECT_GE(seed, 0.0f);
    EXPECT_LT(seed, 1.0f);
    EXPECT_FLOAT_EQ(body["player_seed"].get<float>(), seed);
    const auto& parameters = body["parameters"];
    // These three depend on the machine, so their presence and form are checked here and they are
    // erased before the body is compared as a whole.
    for (const char* key : {"os-version", "culture", "country"}) {
        ASSERT_TRUE(parameters.contains(key)) << key;
        EXPECT_TRUE(parameters[key].is_string());
    }
    EXPECT_EQ(parameters["culture"].get<std::string>().size(), 2u);
    EXPECT_EQ(parameters["culture"].get<std::string>(),
              ::Engine::TextInfo::ToLowerInvariant(parameters["culture"].get<std::string>()));
    EXPECT_EQ(parameters["country"].get<std::string>(),
              ::Engine::TextInfo::ToLowerInvariant(parameters["country"].get<std::string>()));
    body.erase("player_seed");
    body["parameters"].erase("os-version");
    body["parameters"].erase("culture");
    body["parameters"].erase("country");
    // Types matter to this comparison: tester-mode travels as the text "false", while new-user is
    // a real boolean.
    EXPECT_EQ(body, json::parse(R"({"has_consent":true,"is_editor":false,
        "parameters":{"tester-mode":"false","new-user":true},
        "experiment_info":{"iteration":0,"experiment_uuid":"exp-1","experiment_diff_uuid":"diff-1"},
        "version_config_uuid":"vc-1"})"));

    // A later request, and a later start on the same device: the same seed, and no longer a new user.
    auto second = Download();
    ASSERT_TRUE(Until([&] { return second->done; }));
    // Rebuilding the service stands for a new start. new-user is fixed per start, so the second
    // request still says true and the third says false, while the seed is read back from
    // preferences and stays the same.
    service_.reset();
    Start();
    auto third = Download();
    ASSERT_TRUE(Until([&] { return third->done; }));
    ASSERT_EQ(Requests().size(), 3u);
    EXPECT_EQ(Prefs::GetInt(ConfigDiffController::NewUserParameterPrefKey), 1);
    EXPECT_FLOAT_EQ(json::parse(Requests()[1].body)["player_seed"].get<float>(), seed);
    EXPECT_EQ(json::parse(Requests()[1].body)["parameters"]["new-user"], true);
    EXPECT_FLOAT_EQ(json::parse(Requests()[2].body)["player_seed"].get<float>(), seed);
    EXPECT_EQ(json::parse(Requests()[2].body)["parameters"]["new-user"], false);
}

TEST_F(WebConfiguratorTest, ByNameSendsApplicationPlatformAndVersion) {
    // A version config for another version falls back to the request by name.
    UseConfig(
        R"("panelApplicationIdSource":2,"firebaseProjectId":"tollmere-fb","useCustomVersionName":true,"customVersionName":"7.7",)"
        R"("platformVersionConfigs":[{"applicationId":"tollmere-fb","platformName":"Android","versionName":"7.6","platformVersionConfigUuid":"old"}],)"
        R"("waitForConsentBeforeDiffDownload":false)");
    Start();
    // The switch is kept in preferences and reaches the server as the text "true" among the
    // parameters.
    service_->SetTesterMode(true);
    ::Engine::Testing::LogCapture log;
    auto outcome = Download();
    ASSERT_TRUE(Until([&] { return outcome->done; }));
    // The entry was uploaded for 7.6 and the current version is 7.7, so its id is not used and the
    // request by name takes over, with a warning for each of the two decisions.
    EXPECT_TRUE(
        log.Contains(::Engine::LogType::Warning,
                     "Version Config was uploaded for version '7.6', which is different from current version '7.7'"));
    EXPECT_TRUE(log.Contains(::Engine::LogType::Warning, "Using less efficient request for downloading diff."));
    EXPECT_TRUE(log.Contains("Web Configurator Remote Config Handler sending get diff request to '" +
                             server_.Url("/api/v1/") + "' for platform 'Android' and version '7.7'"));
    ASSERT_EQ(Requests().size(), 1u);
    EXPECT_EQ(Requests()[0].path, "/api/v1/runtime/get-diff-by-name");
    auto body = json::parse(Requests()[0].body);
    body.erase("player_seed");
    // The legal question is unanswered: "has_consent" false and only the tester switch.
    EXPECT_EQ(body, json::parse(R"({"has_consent":false,"is_editor":false,"parameters":{"tester-mode":"true"},
        "experiment_info":{"iteration":0,"experiment_uuid":"","experiment_diff_uuid":""},
        "application_id":"tollmere-fb","platform_id":"android-gp","version":"7.7"})"));
    EXPECT_EQ(Prefs::GetInt(TesterModeController::TesterModePrefKey), 1);
}

TEST_F(WebConfiguratorTest, WithoutConsentServiceTheRequestGoesAtOnce) {
    UseConfig();
    // Starts without a consent service. Nobody could ever answer the question, so the default wait
    // is skipped, and the missing service counts as consent not given.
    Start(false);
    auto outcome = Download();
    ASSERT_TRUE(Until([&] { return outcome->done; }));
    ASSERT_EQ(Requests().size(), 1u);
    const auto body = json::parse(Requests()[0].body);
    EXPECT_EQ(body["has_consent"], false);
    EXPECT_EQ(body["parameters"], json::parse(R"({"tester-mode":"false"})"));
}

TEST_F(WebConfiguratorTest, WaitsForTheLegalAnswerAndServesEveryCaller) {
    UseConfig();
    Start();
    Answer(200, R"({"game":{"speed":"2"}})");
    int downloaded = 0;
    service_->ConfigDiffDownloaded.Add([&downloaded](std::string diff) {
        EXPECT_EQ(diff, R"({"game":{"speed":"2"}})");
        ++downloaded;
    });
    ::Engine::Testing::LogCapture log;
    // Both calls come before the legal answer, which the default configuration waits for; the
    // second joins the first instead of starting its own request.
    auto first = Download();
    auto second = Download();
    EXPECT_TRUE(log.Contains("Web Configurator Remote Config Handler waiting for consent"));
    EXPECT_EQ(log.Count("Web Configurator Remote Config Handler config download already in progress"), 1);
    EXPECT_TRUE(service_->IsDownloadingConfigDiff());
    // A change of another consent type must not release the waiting download.
    consent_->changed.Raise(static_cast<ConsentType>(2));
    Settle();
    EXPECT_TRUE(Requests().empty());

    consent_->asked = true;
    consent_->changed.Raise(ConsentType::Legal);
    ASSERT_TRUE(Until([&] { return first->done && second->done; }));
    EXPECT_EQ(Requests().size(), 1u);
    EXPECT_TRUE(first->success && second->success);
    EXPECT_EQ(second->content, R"({"game":{"speed":"2"}})");
    // One request, two events: the service wraps each caller's callback on its own, and each
    // wrapper saves the cache and raises ConfigDiffDownloaded.
    EXPECT_EQ(downloaded, 2);
    EXPECT_EQ(CacheFile(), R"({"game":{"speed":"2"}})");
    EXPECT_EQ(service_->GetLastDownloadedConfigDiff(), R"({"game":{"speed":"2"}})");
    EXPECT_TRUE(service_->HasDownloadedConfigDiff());
    EXPECT_FALSE(service_->IsDownloadingConfigDiff());
    // Downloading applies nothing.
    EXPECT_EQ(ConfigValue("game/speed"), "1");
    EXPECT_FALSE(service_->HasAppliedConfigDiff());
    // Once the download has ended, a further legal change must not start another.
    consent_->changed.Raise(ConsentType::Legal);
    Settle();
    EXPECT_EQ(Requests().size(), 1u);
}

TEST_F(WebConfiguratorTest, RequestsThatCannotBeMadeFailWithoutSending) {
    UseConfig(R"("webRequestConfiguration":{"requestUrl":""})");
    Start(false);
    ::Engine::Testing::LogCapture log;
    auto outcome = Download();
    // Checked without waiting, because the failure is reported inside the call itself.
    ASSERT_TRUE(outcome->done);
    EXPECT_FALSE(outcome->success);
    EXPECT_EQ(outcome->content, "");
    EXPECT_TRUE(log.Contains(::Engine::LogType::Error,
                             "Cannot download remote config. Remote Config Service url is not set up. Check config."));
    // The attempt must leave no running state behind, or the next caller would join a download
    // that never ends.
    EXPECT_FALSE(service_->IsDownloadingConfigDiff());

    // Uses the download class directly, so that a platform other than the running one can be
    // passed in.
    auto download = std::make_shared<ConfigDiffDownload>();
    Configuration::WebRequestConfiguration web;
    web.requestUrl = server_.Url("/api/v1/");
    Outcome unsupported;
    download->SendGetDiffRequest(web, "app", "PS4", "1.0", true, false, nullptr,
                                 [&unsupported](bool success, std::string content) {
                                     unsupported = {true, success, std::move(content)};
                                 });
    EXPECT_TRUE(unsupported.done);
    EXPECT_FALSE(unsupported.success);
    EXPECT_EQ(unsupported.content, "Unsupported platform");
    EXPECT_TRUE(log.Contains(::Engine::LogType::Error, "Cannot download config diff. Platform 'PS4' is not supported"));
    Settle();
    // Covers both attempts: neither may have reached the server, even after some time to settle.
    EXPECT_TRUE(Requests().empty());
}

// ---- Answers ----

TEST_F(WebConfiguratorTest, ErrorStatusReportsTheServersBodyAndKeepsTheCache) {
    UseConfig(R"("waitForConsentBeforeDiffDownload":false)");
    Start();
    // An older diff is put in the cache first, so that its survival can be seen at the end; only a
    // successful download writes the file.
    Utility::FileUtility::WriteTextFile(ConfigDiffCache::DiffCacheFilePath, "{\"old\":1}",
                                        Utility::TargetDirectory::PersistentDataPath);
    Answer(500, "server broke");
    ::Engine::Testing::LogCapture log;
    auto outcome = Download();
    ASSERT_TRUE(Until([&] { return outcome->done; }));
    EXPECT_FALSE(outcome->success);
    const std::string url = server_.Url("/api/v1/runtime/get-diff-by-name");
    // The error text in the middle comes from the transport, so only the fixed beginning and end
    // are compared.
    EXPECT_TRUE(outcome->content.starts_with("Failure during fetching config from '" + url + "'. Error: '"))
        << outcome->content;
    EXPECT_TRUE(outcome->content.ends_with("'\nResponse: 'server broke'")) << outcome->content;
    EXPECT_TRUE(log.Contains(::Engine::LogType::Error, outcome->content));
    EXPECT_TRUE(log.Contains("Web Configurator Remote Config Handler get diff request result in success = 'False'"));
    EXPECT_FALSE(service_->HasDownloadedConfigDiff());
    EXPECT_EQ(CacheFile(), "{\"old\":1}");
}

TEST(ConfigDiffDownloadText, ByteOrderMarksNameTheEncoding) {
    // The result is UTF-8 without the mark, and text without a mark is taken as it stands. The
    // marks overlap: FF FE 00 00 starts with FF FE, so the four-byte mark has to be tried before
    // the two-byte one, or the sixth row would be read as two-byte text.
    const std::vector<std::pair<std::vector<std::uint8_t>, std::string>> cases{
        {{}, ""},
        {{'{', '}'}, "{}"},
        {{0xEF, 0xBB, 0xBF, 'a', 0xC3, 0xA9}, "a\xC3\xA9"},
        {{0xFF, 0xFE, 'a', 0, 0xE9, 0}, "a\xC3\xA9"},
        {{0xFE, 0xFF, 0, 'a', 0xD8, 0x3D, 0xDE, 0x00}, "a\xF0\x9F\x98\x80"},
        {{0xFF, 0xFE, 0, 0, 'a', 0, 0, 0}, "a"},
        {{0, 0, 0xFE, 0xFF, 0, 0, 0, 'a'}, "a"},
    };
    for (const auto& [bytes, text] : cases) EXPECT_EQ(ConfigDiffDownload::DecodeText(bytes), text);
}

TEST_F(WebConfiguratorTest, ApplyingPatchesTheLiveNodesAndAnnounces) {
    UseConfig(R"("waitForConsentBeforeDiffDownload":false)", R"("groupName":"kept")");
    Start();
    int applied = 0;
    service_->ConfigDiffApplied.Add([&applied] { ++applied; });

    // Nothing to patch is still a finished application: empty and null both raise the event and
    // set the flag, but no patch file is written.
    service_->ApplyConfigDiff(std::string());
    service_->ApplyConfigDiff(std::nullopt);
    EXPECT_EQ(applied, 2);
    EXPECT_TRUE(service_->HasAppliedConfigDiff());
    EXPECT_FALSE(
        Utility::FileUtility::FileExists(ConfigTools::LastPatchFilename, Utility::TargetDirectory::PersistentDataPath));

    // Held from before the patch, so the checks below read the same object that was changed in
    // place.
    const auto diffInfo = service_->RemoteDiffConfigNode();
    ASSERT_NE(diffInfo, nullptr);
    // The diff does not mention groupName, and a patch touches the values it names, so "kept"
    // survives next to the new ids.
    service_->ApplyConfigDiff(
        std::string(R"({"game":{"speed":"3"},"diffInfo":{"experimentUuid":"e","diffUuid":"d"}})"));
    EXPECT_EQ(applied, 3);
    EXPECT_EQ(ConfigValue("game/speed"), "3");
    EXPECT_EQ(diffInfo->experimentUuid, "e");
    EXPECT_EQ(diffInfo->diffUuid, "d");
    EXPECT_EQ(diffInfo->groupName, "kept");

    // Not JSON: the configuration stays as it was.
    ::Engine::Testing::LogCapture log;
    service_->ApplyConfigDiff(std::string("<html>not a diff"));
    // The event is raised even though the patch failed, so the count reaches 4; listeners cannot
    // take it as proof of a change.
    EXPECT_EQ(applied, 4);
    EXPECT_EQ(ConfigValue("game/speed"), "3");
    EXPECT_EQ(ConfigValue("game/name"), "van");
    EXPECT_FALSE(log.messages(::Engine::LogType::Error).empty());
}

TEST_F(WebConfiguratorTest, DownloadAndApplyAppliesOnSuccessOnly) {
    UseConfig(R"("waitForConsentBeforeDiffDownload":false)");
    Start();
    int applied = 0;
    service_->ConfigDiffApplied.Add([&applied] { ++applied; });
    std::optional<bool> result;
    // The failure path calls back without applying, so unlike ApplyConfigDiff with an empty text
    // it raises no event.
    Answer(404, "no diff");
    service_->DownloadAndApplyConfigDiff([&result](bool success) { result = success; });
    ASSERT_TRUE(Until([&] { return result.has_value(); }));
    EXPECT_FALSE(*result);
    EXPECT_EQ(applied, 0);

    // Cleared so that the wait below ends on the new answer and not on the previous result.
    result.reset();
    Answer(200, R"({"game":{"speed":"4"}})");
    service_->DownloadAndApplyConfigDiff([&result](bool success) { result = success; });
    ASSERT_TRUE(Until([&] { return result.has_value(); }));
    EXPECT_TRUE(*result);
    EXPECT_EQ(applied, 1);
    EXPECT_EQ(ConfigValue("game/speed"), "4");

    // An answer that is no JSON is a failed download: nothing is applied or cached.
    result.reset();
    // The status is 200, so it is the check of the content that has to turn this into a failure.
    // The cache keeps the diff with speed 4 from the step before.
    Answer(200, "<html>maintenance</html>");
    service_->DownloadAndApplyConfigDiff([&result](bool success) { result = success; });
    ASSERT_TRUE(Until([&] { return result.has_value(); }));
    EXPECT_FALSE(*result);
    EXPECT_EQ(applied, 1);
    EXPECT_EQ(ConfigValue("game/speed"), "4");
    EXPECT_EQ(CacheFile(), R"({"game":{"speed":"4"}})");
}

TEST_F(WebConfiguratorTest, ADiffAnswerThatIsNotOneCompleteObjectFailsAndLeavesWhatIsStored) {
    UseConfig(R"("waitForConsentBeforeDiffDownload":false)");
    StartAsCoreService();
    // One full handler life per call. The static state is reset first, so each run behaves like a
    // new start, and Deinitialize ends its subscriptions before the next run.
    const auto runHandler = [this] {
        WebConfiguratorRemoteConfigHandler::ResetForTests();
        auto handler = std::make_shared<WebConfiguratorRemoteConfigHandler>();
        bool done = false;
        handler->Initialize([&done] { done = true; });
        Core::InitializationSucceeded().Raise();
        EXPECT_TRUE(Until([&] { return done; }));
        handler->Deinitialize({});
    };
    const auto stored = [](const char* file) {
        return Utility::FileUtility::ReadTextFile(file, Utility::TargetDirectory::PersistentDataPath);
    };
    Answer(200, R"({"game":{"speed":"3"}})");
    runHandler();
    ASSERT_EQ(ConfigValue("game/speed"), "3");
    // Both stored patches are remembered after the good diff, to be compared again after each bad
    // answer.
    const auto patch = stored(ConfigTools::LastPatchFilename);
    const auto counterPatch = stored(ConfigTools::LastCounterPatchFilename);
    ASSERT_TRUE(patch && counterPatch);
    int downloaded = 0;
    // Added after the good run, so the count concerns the bad answers alone and has to stay 0.
    service_->ConfigDiffDownloaded.Add([&downloaded](const std::string&) { ++downloaded; });

    // Two cut objects, a page, image bytes, and a whole object with text behind it. The last would
    // parse if reading stopped at the closing brace, so the answer must be one object to its very
    // end.
    const char* answers[] = {R"({"game":)", R"({"game":{"speed":"7","name":"tru)",
                             "<html><body>Maintenance</body></html>", "\x89PNG\r\n\x1a\n",
                             R"({"game":{"speed":"7"}} trailing)"};
    for (const char* answer : answers) {
        SCOPED_TRACE(answer);
        ::Engine::Testing::LogCapture log;
        Answer(200, answer);
        const auto outcome = Download();
        ASSERT_TRUE(Until([&] { return outcome->done; }));
        EXPECT_FALSE(outcome->success);
        EXPECT_FALSE(service_->HasDownloadedConfigDiff());
        EXPECT_TRUE(log.Contains("Web Configurator diff answer is not one complete JSON object"));
        // The same answer through the handler: its download fails too, and it applies the cached
        // diff with speed 3, which leaves the configuration and both patch files as they were.
        runHandler();
        EXPECT_EQ(ConfigValue("game/speed"), "3");
        EXPECT_EQ(ConfigValue("game/name"), "van");
        EXPECT_EQ(stored(ConfigTools::LastPatchFilename), patch);
        EXPECT_EQ(stored(ConfigTools::LastCounterPatchFilename), counterPatch);
        EXPECT_EQ(CacheFile(), R"({"game":{"speed":"3"}})");
        EXPECT_EQ(downloaded, 0);
    }

    // The next start without the server applies the last good diff.
    server_.Stop();
    // Configuration and service are set up anew, so speed 3 has to come from what the earlier runs
    // stored.
    UseConfig(R"("waitForConsentBeforeDiffDownload":false)");
    StartAsCoreService();
    runHandler();
    EXPECT_EQ(ConfigValue("game/speed"), "3");
}

TEST_F(WebConfiguratorTest, CallsDuringAStalledRequestJoinIt) {
    UseConfig(R"("waitForConsentBeforeDiffDownload":false)");
    Start();
    stall_ = true;
    Answer(200, R"({"game":{"speed":"6"}})");
    auto first = Download();
    // Waits for the request to arrive, so that the second call meets a request under way and not
    // one still waiting to be sent.
    ASSERT_TRUE(Until([&] { return !Requests().empty(); }));
    ::Engine::Testing::LogCapture log;
    auto second = Download();
    Settle();
    EXPECT_EQ(log.Count("Web Configurator Remote Config Handler config download already in progress"), 1);
    EXPECT_FALSE(first->done || second->done);
    EXPECT_TRUE(service_->IsDownloadingConfigDiff());
    gate_.Open();
    ASSERT_TRUE(Until([&] { return first->done && second->done; }));
    EXPECT_EQ(Requests().size(), 1u);
    EXPECT_EQ(first->content, R"({"game":{"speed":"6"}})");
    EXPECT_EQ(second->content, first->content);
}

// ---- Cancellation of experiment diffs ----

TEST_F(WebConfiguratorTest, ScheduledCancellationRefusesOnlyANewExperiment) {
    UseConfig(R"("waitForConsentBeforeDiffDownload":false)", R"("experimentUuid":"exp-old")");
    Start();
    // A refusal hands on the cached diff, so the cache gets a recognisable text.
    Utility::FileUtility::WriteTextFile(ConfigDiffCache::DiffCacheFilePath, R"({"cached":"1"})",
                                        Utility::TargetDirectory::PersistentDataPath);
    struct Case {
        std::string diff;
        bool refused;
    };
    // The running experiment is exp-old. An answer for the same experiment, one without diffInfo
    // and one without an experiment id pass; exp-new differs and is refused.
    const std::vector<Case> cases{
        {R"({"diffInfo":{"experimentUuid":"exp-old","diffUuid":"d0"}})", false},
        {R"({"game":{"speed":"5"}})", false},
        {R"({"diffInfo":{"diffUuid":"d1"}})", false},
        {R"({"diffInfo":{"experimentUuid":"exp-new","diffUuid":"d2"}})", true},
    };
    for (const auto& [diff, refused] : cases) {
        SCOPED_TRACE(diff);
        Answer(200, diff);
        // Scheduled again for each row, so that every answer meets a pending cancellation.
        service_->ScheduleNextExperimentDiffCancellation();
        ::Engine::Testing::LogCapture log;
        auto outcome = Download();
        ASSERT_TRUE(Until([&] { return outcome->done; }));
        // A refusal still counts as success for the caller; only the content differs.
        EXPECT_TRUE(outcome->success);
        EXPECT_EQ(outcome->content, refused ? R"({"cached":"1"})" : diff);
        if (refused) {
            EXPECT_TRUE(log.Contains("Web Configurator Remote Config Handler get diff request cancelled"));
            // The server is told on a request of its own that may end after the caller was served,
            // so the log is waited for.
            ASSERT_TRUE(
                Until([&] { return log.Contains("Diff distribution canceled for experiment 'exp-new' diff 'd2'"); }));
            EXPECT_EQ(Requests().back().method, "GET");
            EXPECT_EQ(Requests().back().path, "/api/v1/runtime/cancel-diff-distribution/exp-new/d2");
        } else {
            Settle();
            EXPECT_EQ(Requests().back().method, "POST");
            // The accepted answer was saved over the cache file, so the known text is put back for
            // the next row.
            Utility::FileUtility::WriteTextFile(ConfigDiffCache::DiffCacheFilePath, R"({"cached":"1"})",
                                                Utility::TargetDirectory::PersistentDataPath);
        }
    }

    // The request is spent: the next new experiment is accepted.
    Answer(200, R"({"diffInfo":{"experimentUuid":"exp-3","diffUuid":"d3"}})");
    auto accepted = Download();
    ASSERT_TRUE(Until([&] { return accepted->done; }));
    EXPECT_EQ(accepted->content, R"({"diffInfo":{"experimentUuid":"exp-3","diffUuid":"d3"}})");
}

TEST_F(WebConfiguratorTest, FailedCancellationStillRefusesWithTheEmptyText) {
    UseConfig(R"("waitForConsentBeforeDiffDownload":false)");
    Start();
    cancelStatus_ = 500;
    struct Case {
        std::string experiment, diff, path;
    };
    // The ids come from the server's answer: they stay inside their path segments.
    const std::vector<Case> cases{
        {"exp-x", "dx", "exp-x/dx"},
        {"../admin", "d 2?q", "..%2Fadmin/d%202%3Fq"},
    };
    for (const auto& [experiment, diff, path] : cases) {
        SCOPED_TRACE(path);
        Answer(200, R"({"diffInfo":{"experimentUuid":")" + experiment + R"(","diffUuid":")" + diff + R"("}})");
        service_->ScheduleNextExperimentDiffCancellation();
        ::Engine::Testing::LogCapture log;
        auto outcome = Download();
        ASSERT_TRUE(Until([&] { return outcome->done; }));
        EXPECT_TRUE(outcome->success);
        // No earlier diff was cached in this test, so there is nothing to hand on, yet the call
        // ends as a success.
        EXPECT_EQ(outcome->content, "");
        // The cancelled message appears even though the server answered 500; the error is logged
        // beside it and does not undo the refusal.
        ASSERT_TRUE(Until([&] {
            return log.Contains("Diff distribution canceled for experiment '" + experiment + "' diff '" + diff + "'");
        }));
        EXPECT_TRUE(log.Contains(::Engine::LogType::Error,
                                 "Failure during cancellation of diff distribution '" +
                                     server_.Url("/api/v1/runtime/cancel-diff-distribution/" + path) + "'. Error: '"));
    }
}

// ---- Firebase switch ----

TEST_F(WebConfiguratorTest, FirebaseSwitchDecidesWhetherTheRequestGoes) {
    UseConfig(R"("waitForConsentBeforeDiffDownload":false,"enableFirebaseFallback":true)");
    Start(true, true);
    struct Case {
        std::optional<std::string> value;  // none: the key is absent
        bool failFetch;
        bool sent;
    };
    // An absent key lets the request go, and so does "true" in any letter case. "false" and "yes"
    // stop it, and so does a failed fetch.
    const std::vector<Case> cases{{std::nullopt, false, true}, {"tRuE", false, true}, {"TRUE", false, true},
                                  {"false", false, false},     {"yes", false, false}, {std::nullopt, true, false}};
    std::size_t expectedRequests = 0;
    for (const auto& [value, failFetch, sent] : cases) {
        SCOPED_TRACE(value.value_or(failFetch ? "(fetch fails)" : "(absent)"));
        ::Engine::Testing::LogCapture log;
        auto outcome = Download();
        EXPECT_TRUE(log.Contains("Web Configurator Remote Config Handler waiting for firebase fallback"));
        // Each download asks Firebase again, so one open fetch is expected in each round.
        ASSERT_EQ(firebase_->fetches.size(), 1u);
        if (failFetch) {
            firebase_->Fail();
        } else {
            Firebase::RemoteConfigValues values{{"OTHER", "1"}};
            if (value) values["ENABLE_PRELLIX_REMOTE_CONFIG"] = *value;
            firebase_->Answer(values);
        }
        if (sent) {
            ++expectedRequests;
            ASSERT_TRUE(Until([&] { return outcome->done; }));
            EXPECT_TRUE(outcome->success);
        } else {
            // Ended at once as failed, so callers fall back to the cached diff.
            EXPECT_TRUE(outcome->done);
            EXPECT_FALSE(outcome->success);
            EXPECT_FALSE(outcome->content.empty());
            EXPECT_FALSE(service_->IsDownloadingConfigDiff());
            // Leaves time for a wrongly sent request to arrive before the count.
            Settle();
        }
        EXPECT_EQ(Requests().size(), expectedRequests);
    }
}

TEST_F(WebConfiguratorTest, FirebaseSwitchWithoutFirebaseEndsTheDownload) {
    UseConfig(R"("waitForConsentBeforeDiffDownload":false,"enableFirebaseFallback":true)");
    Start(true, false);
    ::Engine::Testing::LogCapture log;
    // Two rounds, because a first failure that left the download marked as running would make the
    // second call join it and never finish.
    for (int attempt = 0; attempt < 2; ++attempt) {
        auto outcome = Download();
        EXPECT_TRUE(outcome->done);
        EXPECT_FALSE(outcome->success);
        EXPECT_EQ(
            outcome->content,
            "Firebase fallback is enabled, but implementation of 'IFirebaseRemoteConfigService' could not be found.");
    }
    EXPECT_EQ(
        log.Count(
            "Firebase fallback is enabled, but implementation of 'IFirebaseRemoteConfigService' could not be found."),
        2);
    EXPECT_EQ(log.Count("Web Configurator Remote Config Handler config download already in progress"), 0);
    Settle();
    EXPECT_TRUE(Requests().empty());
}

// ---- Started by the SDK ----

TEST_F(WebConfiguratorTest, CoreStartsTheServiceAfterTheConsentServiceAndItDownloadsOnTheLegalAnswer) {
    // The type registry is shared by the process, so a static guard registers the fake a single
    // time even if the test repeats.
    static const bool registered = [] {
        ::Engine::TypeRegistry::Instance().RegisterAssembly(
            "WebConfiguratorTests", [](::Engine::TypeRegistry::Unit& unit) {
                unit.Class<FakeConsentService>("Tests.WebConfigurator.FakeConsentService")
                    .Implements<Privacy::IConsentService>()
                    .With(RequiredServicesAttribute());
            });
        return true;
    }();
    (void)registered;
    ::Engine::Testing::TempFolder resources{"sdk-webconfigurator"};
    // No handler is named, so the single request at the end can only come from the call made in
    // this test.
    resources.Write("Core/config.json",
                    R"({"servicesFacade":{"initializeCoreAutomatically":"false","remoteConfigHandlerTypeName":""},)"
                    R"("ConfigServiceConfigNode":{"webRequestConfiguration":{"requestUrl":")" +
                        server_.Url("/api/v1/") + R"("}}})");
    resources.Write("Core/BuildDefines/platformInfo.txt", "3");
    ::Engine::Storage::Resources::SetRoot(resources.path());
    Platform::ResetForTests();
    ConfigTools::ResetConfigCache();
    Core::LimitServiceDiscoveryTo(
        std::vector<std::string>{FoundationAssemblyName, "Vantorin.WebConfigurator", "WebConfiguratorTests"});
    ::Engine::Testing::LogCapture log;
    std::optional<bool> started;
    Core::Initialize([&started](bool result) { started = result; });
    Core::LimitServiceDiscoveryTo(std::nullopt);
    ASSERT_EQ(started, true);

    const auto startedService = Core::GetService<WebConfiguratorService>();
    ASSERT_NE(startedService, nullptr);
    EXPECT_TRUE(startedService->IsInitialized());
    EXPECT_NE(startedService->RemoteDiffConfigNode(), nullptr);
    // The start order is read from the log: the service looks up the consent service in its
    // constructor, so that one has to come first.
    const std::string text = log.Text();
    const auto consentAt = text.find("Will initialize service synchronously: IConsentService");
    const auto serviceAt = text.find("Will initialize service synchronously: WebConfiguratorService");
    ASSERT_NE(consentAt, std::string::npos);
    ASSERT_NE(serviceAt, std::string::npos);
    EXPECT_LT(consentAt, serviceAt) << text;

    const auto startedConsent = Core::GetService<FakeConsentService>();
    ASSERT_NE(startedConsent, nullptr);
    bool done = false;
    startedService->DownloadConfigDiff([&done](bool, std::string) { done = true; });
    Settle();
    // The real start path waits as well: nothing is sent until the fake reports the legal answer.
    EXPECT_TRUE(Requests().empty());
    startedConsent->asked = true;
    startedConsent->changed.Raise(ConsentType::Legal);
    ASSERT_TRUE(Until([&done] { return done; }));
    EXPECT_EQ(Requests().size(), 1u);
}

}  // namespace
}  // namespace Vantorin::WebConfigurator
