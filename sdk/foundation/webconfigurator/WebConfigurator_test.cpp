/*
 * Runs the web configurator against a local HTTP server, with frames stepped by hand, and compares
 * the requests it sends, the callbacks and events it raises, and the files, preferences and log
 * lines it leaves behind. A test typically sets the configuration text, starts the service or a
 * handler, chooses the server's answer and steps frames until the answer has come back from the
 * network thread. Firebase, consent and analytics are fakes driven by the test, so a download can
 * be held at each point where it waits. Core, the configuration cache and the handlers' flags are
 * process-wide, so the fixture clears them around each test. The server's handlers share the
 * recorded requests and the prepared answer with the test under one mutex.
 */
#include "platform/core/Application.h"
#include "platform/input/InputInjection.h"
#include "platform/render/Screen.h"
#include "platform/runtime/CultureInfo.h"
#include "platform/ui/ImmediateGui.h"
#include "platform/storage/Preferences.h"
#include "platform/storage/Resources.h"
#include "platform/testing/TempFolder.h"
#include "platform/testing/LocalHttpServer.h"
#include "platform/testing/LogCapture.h"
#include "platform/testing/TestHost.h"
#include "sdk/foundation/webconfigurator/ConfigDiffDownload.h"
#include "sdk/foundation/config/ConfigTools.h"
#include "sdk/foundation/webconfigurator/DiffDownloadDurationTestHandler.h"
#include "sdk/foundation/core/Core.h"
#include "sdk/foundation/utility/FileUtility.h"
#include "sdk/foundation/core/FoundationTypes.h"
#include "sdk/foundation/json/JsonSchemaAttributes.h"
#include "sdk/foundation/json/JsonSchemaGenerator.h"
#include "sdk/foundation/metadata/Platform.h"
#include "sdk/foundation/metadata/SystemLocaleProvider.h"
#include "sdk/foundation/logging/Log.h"
#include "sdk/foundation/webconfigurator/RemoteConfigTesterGui.h"
#include "sdk/foundation/testmenu/SecretTestMenu.h"
#include "sdk/foundation/core/ServiceAttributes.h"
#include "sdk/foundation/webconfigurator/TesterModeController.h"
#include "sdk/foundation/webconfigurator/UploadConfig.h"
#include "sdk/foundation/webconfigurator/UploadConfigDiffService.h"
#include "sdk/foundation/webconfigurator/WebConfiguratorRemoteConfigHandlers.h"
#include "sdk/foundation/webconfigurator/WebConfiguratorService.h"
#include "sdk/privacy/ScriptedConsentService.h"
#include "sdk/foundation/web/WebRequest.h"
#include "sdk/tester/overlay/RecordingElementFactory.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

// Last: Engine inside Vantorin names the SDK's engine values from here on.
#include "sdk/foundation/core/EngineApplication.h"

namespace Vantorin::WebConfigurator {
namespace {

using namespace std::chrono_literals;
using Configuration::ApplicationIdSource;
using Configuration::PlatformNamesMappings;
using Configuration::PlatformVersionConfig;
using Configuration::RemoteDiffConfigNode;
using Configuration::WebConfiguratorConfigNode;
using Privacy::ConsentType;
using Prefs = ::Engine::Storage::Preferences;
using json = nlohmann::json;

// Its asked flag and change event are set by the test.
using FakeConsentService = Privacy::Testing::ScriptedConsentService;

// Fetches wait until the test answers them.
class FakeFirebaseRemoteConfig : public Firebase::IFirebaseRemoteConfigService {
public:
    using Values = Firebase::RemoteConfigValues;
    // Callbacks of the fetches that are still open. IsFetching is derived from this list, and
    // tests check that its size is 1 to prove that a fetch went out.
    std::vector<std::pair<Firebase::RemoteConfigSuccessCallback, Firebase::RemoteConfigFailCallback>> fetches;
    ::Engine::Event<const Values&, const std::vector<std::string>&> updated;

    // Calls nothing back, so the caller stays in its waiting state until the test uses Answer or
    // Fail.
    void FetchRemoteConfig(Firebase::RemoteConfigSuccessCallback success, Firebase::RemoteConfigFailCallback fail) override {
        fetches.emplace_back(std::move(success), std::move(fail));
    }
    // Needs at least one open fetch, since back() on an empty vector is undefined. Only the newest
    // fetch is answered; older ones are dropped with it. The pair is copied and the list emptied
    // before the callback runs, so a callback that starts another fetch adds it to a clean list
    // and the new entry survives.
    void Answer(const Values& values) {
        auto fetch = fetches.back();
        fetches.clear();
        fetch.first(values);
    }
    // Same order as Answer: copy, clear, then call, so that a retry made inside the fail callback
    // is kept as an open fetch.
    void Fail() {
        auto fetch = fetches.back();
        fetches.clear();
        fetch.second();
    }
    // The Firebase handler tests put their diff under this key, both in fetch answers and in the
    // updated event. Another key in the same answer has to be ignored.
    std::string GetCoreDiffKey() const override { return "CORE_CONFIG_DIFF"; }
    ::Engine::Event<const Values&, const std::vector<std::string>&>& RemoteConfigUpdated() override { return updated; }
    ::Engine::Event<>& FirebaseRemoteConfigInitializedSuccessful() override { return unused; }
    ::Engine::Event<const Values&>& RemoteConfigLoadingSucceeded() override { return unusedValues; }
    ::Engine::Event<>& RemoteConfigLoadingFailed() override { return unused; }
    // Ready from the start, because the event for a successful initialisation is never raised
    // here. Code that waited for that event would wait for ever.
    bool IsRemoteConfigInitialized() const override { return true; }
    bool IsRemoteConfigLoaded() const override { return false; }
    bool IsFetching() const override { return !fetches.empty(); }
    // Stays empty, in line with IsRemoteConfigLoaded being false: values reach the code under test
    // through a fetch answer or the updated event, not by reading them here.
    const Values& RemoteConfig() const override { return none; }
    void FetchRemoteConfig() override {}
    ::Engine::Task<std::shared_ptr<const Values>> FetchRemoteConfigAsync() override {
        // Completes at once with a null pointer, so the callback overload is the one a test can
        // hold open.
        return ::Engine::Tasks::FromResult(std::shared_ptr<const Values>());
    }
    bool IsInitialized() const override { return true; }
    void Initialize() override {}
    void Deinitialize() override {}

private:
    ::Engine::Event<> unused;
    ::Engine::Event<const Values&> unusedValues;
    Values none;
};

// Copies of what a request carried. They are taken inside the server's handler because the request
// object does not live on after the handler returns.
struct Received {
    std::string method;
    std::string path;
    std::string contentType;
    std::string body;
};

// "done" tells a callback that has not come yet from one that reported failure; "success" and
// "content" mean something only once it is true.
struct Outcome {
    bool done = false;
    bool success = false;
    std::string content;
};

// A device on the fake clock with the remote service on 127.0.0.1. The server answers `answerStatus`
// and `answerBody` to diff requests and records every request.
class WebConfiguratorTest : public ::testing::Test {
protected:
    // The routes are added before the server starts, so no network thread reads the table while it
    // is being filled. The process-wide state is cleared here as well as in the destructor,
    // because other tests in the same process may have left something behind.
    WebConfiguratorTest() {
        RegisterFoundationTypes();
        auto diff = [this](const httplib::Request& req, httplib::Response& res) {
            // Recorded before the gate, so a test can see that a request has arrived while its
            // answer is still held back.
            Record(req);
            // Waits without holding the mutex. With the lock taken first, Requests() on the test's
            // thread would block on a handler that waits for that same thread to open the gate.
            if (stall) gate.Wait();
            // Status and body are read after the wait, so a held request gets the answer that is
            // set when the gate opens, not the one set when it arrived.
            std::lock_guard lock(mutex);
            res.status = answerStatus;
            res.set_content(answerBody, "application/json");
        };
        server.server().Post("/api/v1/runtime/get-diff", diff);
        server.server().Post("/api/v1/runtime/get-diff-by-name", diff);
        // The pattern takes any ids after the fixed part. Whether the right experiment and diff
        // were named is checked from the recorded path.
        server.server().Get(R"(/api/v1/runtime/cancel-diff-distribution/.*)", [this](const httplib::Request& req, httplib::Response& res) {
            Record(req);
            res.status = cancelStatus;
        });
        // One route serves both the configuration upload and the time report, which differ in one
        // path segment; RequestsTo tells them apart by prefix.
        server.server().Post(R"(/api/v1/test/upload-(config|time)-diff/.*)", [this](const httplib::Request& req, httplib::Response& res) {
            Record(req);
            res.status = uploadStatus;
        });
        // The time is written month first. DiffTimeReportSendsTheHeadersTimeOnceDiffInfoChanges
        // expects it to be rearranged before it is read.
        server.server().Get("/api/v1/diff-with-time", [this](const httplib::Request& req, httplib::Response& res) {
            Record(req);
            res.set_header("ModificationTimeStamp", "03/15/2024 10:20:30");
            res.set_content("{}", "application/json");
        });
        server.Start();
        Core::ResetForTests();
        TesterModeController::ResetCache();
        WebConfiguratorRemoteConfigHandler::ResetForTests();
        WebConfiguratorAndFirebaseRemoteConfigHandler::ResetForTests();
        Platform::ResetForTests();
        SystemLocaleProvider::ResetForTests();
        ::Engine::Application::SetVersion("1.4.0");
        // Comes after SetVersion, so that the values cached here are taken when the version is
        // already "1.4.0". The tests rely on that name wherever no custom version is set.
        Vantorin::Engine::Application::CacheRuntimeValues();
    }
    // The fixture lets go of the service before Core and the handlers are reset. The configuration
    // cache is cleared too, so that a configuration set by one test does not show up in the next.
    ~WebConfiguratorTest() override {
        service.reset();
        Core::ResetForTests();
        ConfigTools::ResetConfigCache();
        TesterModeController::ResetCache();
        WebConfiguratorRemoteConfigHandler::ResetForTests();
        WebConfiguratorAndFirebaseRemoteConfigHandler::ResetForTests();
        Platform::ResetForTests();
        SystemLocaleProvider::ResetForTests();
        // Opened before the server stops: a handler still blocked at the gate would keep its
        // server thread from finishing. The server has to be down before the members go, because
        // its handlers use this fixture.
        gate.Open();
        server.Stop();
    }

    // Runs on a network thread, hence the lock.
    void Record(const httplib::Request& req) {
        std::lock_guard lock(mutex);
        received.push_back({req.method, req.path, req.get_header_value("Content-Type"), req.body});
    }
    // Returns a copy, so the caller can index and loop without the lock while further requests
    // arrive. Each call is a new snapshot; a reference into the result ends with the expression,
    // which is why tests copy an entry they want to keep.
    std::vector<Received> Requests() {
        std::lock_guard lock(mutex);
        return received;
    }
    // Status and body change under one lock, so a response cannot pair the old status with the new
    // body.
    void Answer(int status, std::string body) {
        std::lock_guard lock(mutex);
        answerStatus = status;
        answerBody = std::move(body);
    }

    // The configuration with the node's members given (a JSON object's inside), pointed at the server.
    void UseConfig(const std::string& nodeMembers = "",
                   const std::string& diffInfo = R"("experimentUuid":"","experimentDiffShortId":"","diffUuid":"","groupName":"")") {
        // Both arguments are the inside of a JSON object: no outer braces and no trailing comma.
        const std::string base = server.Url("/api/v1/");
        std::string node = nodeMembers;
        // A test that names its own "webRequestConfiguration" keeps it, for example one without an
        // address. Otherwise the local server's address is put in front, and a comma follows only
        // if there are further members: with no arguments the node holds just the address.
        if (node.find("webRequestConfiguration") == std::string::npos)
            node = R"("webRequestConfiguration":{"requestUrl":")" + base + R"("})" + (node.empty() ? "" : "," + node);
        // The "game" section is neutral ground for diffs: speed starts as "1" and name as "van",
        // so a changed value shows which diff was applied, and an unchanged one that a diff left
        // it alone.
        const std::string text = R"({"ConfigServiceConfigNode":{)" + node + R"(},"diffInfo":{)" + diffInfo +
                                 R"(},"game":{"speed":"1","name":"van"}})";
        Core::SetConfig(ConfigTools::LoadConfig(text));
    }
    // The other services are handed to Core before the service is initialised, so it can find them
    // there. The service itself is not in the list; handlers that look it up through Core need
    // StartAsCoreService.
    void Start(bool withConsent = true, bool withFirebase = false) {
        std::vector<std::shared_ptr<ICoreService>> services;
        if (withConsent) services.push_back(consent);
        if (withFirebase) services.push_back(firebase);
        Core::SetServices(services);
        service = std::make_shared<WebConfiguratorService>();
        service->Initialize();
    }
    // The service as Core's own, for the handlers that look it up.
    void StartAsCoreService(bool withFirebase = false) {
        // Starts without the consent service, so a download is not held for the legal answer. The
        // list is then given again in full, with Firebase repeated, now that the service exists
        // and can be named in it.
        Start(false, withFirebase);
        std::vector<std::shared_ptr<ICoreService>> services{service};
        if (withFirebase) services.push_back(firebase);
        Core::SetServices(services);
    }
    // Puts a diff where an earlier run would have left it, for the cases where a download fails or
    // is refused.
    static void WriteCache(const std::string& diff) {
        Utility::FileUtility::WriteTextFile(ConfigDiffCache::DiffCacheFilePath, diff, Utility::TargetDirectory::PersistentDataPath);
    }
    // The callback may come many frames later, or after the test has already given up. It
    // therefore holds its own reference to the outcome and not a pointer to a local of the test.
    std::shared_ptr<Outcome> Download() {
        auto outcome = std::make_shared<Outcome>();
        service->DownloadConfigDiff([outcome](bool success, std::string content) {
            outcome->done = true;
            outcome->success = success;
            outcome->content = std::move(content);
        });
        return outcome;
    }
    // Frames until the condition holds; the wait is for the network thread.
    bool Until(const std::function<bool()>& condition) {
        // At most 3000 rounds with a sleep of 1 ms, so a condition that never comes true costs
        // some three seconds and then fails the test instead of hanging it. If the condition holds
        // from the start, no frame runs at all. It is evaluated up to three times a round and must
        // not change anything.
        for (int i = 0; i < 3000 && !condition(); ++i) {
            host.Step();
            if (!condition()) std::this_thread::sleep_for(1ms);
        }
        return condition();
    }
    // A few frames with time for a request that should not exist to arrive.
    void Settle() {
        // Used ahead of checks that nothing was sent. 20 frames with at least 20 ms in all give a
        // stray request time to be recorded.
        for (int i = 0; i < 20; ++i) {
            host.Step();
            std::this_thread::sleep_for(1ms);
        }
    }
    // Reads the live configuration by path, such as "game/speed". The values are texts, so tests
    // compare with "3" and not with 3.
    std::string ConfigValue(const std::string& path) { return ValueOf(Core::Config()->GetProperty(path)); }
    static std::optional<std::string> CacheFile() {
        return Utility::FileUtility::ReadTextFile(ConfigDiffCache::DiffCacheFilePath, Utility::TargetDirectory::PersistentDataPath);
    }

    ::Engine::Testing::TestHost host;
    ::Engine::Testing::LocalHttpServer server;
    // Guards received, answerStatus and answerBody, which the test and the network threads both
    // use.
    std::mutex mutex;
    std::vector<Received> received;
    int answerStatus = 200;
    std::string answerBody = "{}";
    // Read by the cancel route outside the mutex, so it has to be set before the download that
    // leads to a cancellation.
    int cancelStatus = 200;
    // Atomic because the test may write it while a network thread reads it without the mutex.
    std::atomic<int> uploadStatus{200};
    // Turns the wait at the gate on for diff requests. Once the gate has been opened it stays
    // open, so later requests pass even while this is still true; a test can hold back only
    // requests sent before it opens the gate.
    std::atomic<bool> stall{false};
    ::Engine::Testing::HandlerGate gate;
    // Created for each test, but seen by the service only if Start or StartAsCoreService puts them
    // into Core.
    std::shared_ptr<FakeConsentService> consent = std::make_shared<FakeConsentService>();
    std::shared_ptr<FakeFirebaseRemoteConfig> firebase = std::make_shared<FakeFirebaseRemoteConfig>();
    std::shared_ptr<WebConfiguratorService> service;
};

// ---- Configuration node ----

TEST_F(WebConfiguratorTest, NodeChoosesApplicationIdAndVersionConfig) {
    // Each possible source gets a different id, so a mixed-up choice shows in the comparison.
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
    // The value 7 matches none of the three sources. The lookup has to throw, not fall back on one
    // of the ids.
    node.panelApplicationIdSource = static_cast<ApplicationIdSource>(7);
    EXPECT_ANY_THROW(node.PanelApplicationId());

    node.panelApplicationIdSource = ApplicationIdSource::ImportedFirebaseProjectId;
    // Checked before any list is set: without one the lookup gives null.
    EXPECT_EQ(node.GetPlatformVersionConfig("Android"), nullptr);
    // With "fire" as the application id, the first Android entry is passed over because it belongs
    // to "other", and the later one matches because an empty application id fits any application.
    // The iOS entry matches by its exact id.
    node.platformVersionConfigs = std::vector<PlatformVersionConfig>{
        {"other", "Android", "1.4.0", "u-other"}, {"fire", "iOS", "1.4.0", "u-ios"}, {"", "Android", "1.4.0", "u-any"}};
    ASSERT_NE(node.GetPlatformVersionConfig("Android"), nullptr);
    EXPECT_EQ(node.GetPlatformVersionConfig("Android")->platformVersionConfigUuid, "u-any");
    EXPECT_EQ(node.GetVersionConfigUuid("iOS"), "u-ios");

    ::Engine::Testing::LogCapture log;
    // A platform without an entry gives no uuid and a warning that names the platform.
    EXPECT_EQ(node.GetVersionConfigUuid("Linux"), std::nullopt);
    EXPECT_TRUE(log.Contains(::Engine::LogType::Warning, "Version Config was not uploaded for platform 'Linux'"));
    // From here the node's version is "2.0-custom" while the Android entry still says "1.4.0". An
    // entry for another version counts as none, and the warning names both versions.
    node.useCustomVersionName = true;
    node.customVersionName = "2.0-custom";
    EXPECT_EQ(node.ApplicationVersionName(), "2.0-custom");
    EXPECT_EQ(node.GetVersionConfigUuid("Android"), std::nullopt);
    EXPECT_TRUE(log.Contains(::Engine::LogType::Warning,
                             "Version Config was uploaded for version '1.4.0', which is different from current version '2.0-custom'"));
    // After storing under the current custom version the same lookup succeeds again, so the
    // version passed in has to be the one the node reports.
    node.SetVersionConfigUuid("Android", "2.0-custom", "u-custom");
    EXPECT_EQ(node.GetVersionConfigUuid("Android"), "u-custom");
    // Linux had no entry, so one is appended. It takes its application id from the node's chosen
    // source, here "fire".
    node.SetVersionConfigUuid("Linux", "2.0-custom", "u-linux");
    EXPECT_EQ(node.platformVersionConfigs->back().applicationId, "fire");

    node.useCustomVersionName = false;
    EXPECT_EQ(node.ApplicationVersionName(), "1.4.0");
    // The name is stored even though custom names are switched off. The warning is what tells the
    // caller that ApplicationVersionName will go on returning the application's own version.
    node.SetApplicationVersionName("3.0");
    EXPECT_EQ(node.customVersionName, "3.0");
    EXPECT_TRUE(log.Contains(::Engine::LogType::Warning,
                             "Setting version name, but the 'useCustomVersionName' is disabled, so this value will not be used. "
                             "Enable 'useCustomVersionName' manually."));
}

TEST_F(WebConfiguratorTest, NodeUpgradesTableAndSchemaMarks) {
    WebConfiguratorConfigNode manual;
    // A typed id at version 0 means that the user entered it by hand, so the upgrade settles on
    // Manual. The upgrade runs once: the second call finds version 1 and returns false.
    manual.panelApplicationId = "typed";
    manual.version = 0;
    EXPECT_TRUE(manual.UpgradeVersion());
    EXPECT_EQ(manual.panelApplicationIdSource, ApplicationIdSource::Manual);
    EXPECT_EQ(manual.version, 1);
    EXPECT_TRUE(manual.panelApplicationIdSourceSettled);
    EXPECT_FALSE(manual.UpgradeVersion());
    WebConfiguratorConfigNode imported;
    // With no typed id the source becomes the imported one. The return value says whether
    // something changed, so a second call returns false and leaves the choice alone.
    EXPECT_TRUE(imported.SettlePanelApplicationIdSource());
    EXPECT_EQ(imported.panelApplicationIdSource, ApplicationIdSource::ImportedPrellixHubAppId);
    EXPECT_FALSE(imported.SettlePanelApplicationIdSource());

    // Compared as an ordered list, so order counts as well as content. The right-hand names go
    // into the request by name as "platform_id": "Android" becomes "android-gp" there.
    const std::vector<std::pair<std::string, std::string>> table{
        {"iOS", "ios"},         {"macOS", "macos"},     {"tvOS", "tvos"},
        {"Android", "android-gp"}, {"Amazon", "android-amazon"}, {"Samsung", "android-samsung"},
        {"SamsungTV", "samsung-tv"}, {"Linux", "linux"}, {"WindowsStandalone", "windows-standalone"},
        {"WSAPlayer", "wsa-player"}, {"Editor", "engine-editor"}};
    EXPECT_EQ(PlatformNamesMappings::All(), table);
    // A platform outside the table has no name to send, which is what makes a request for it fail
    // with "Unsupported platform" before anything goes out.
    EXPECT_EQ(PlatformNamesMappings::Find("PS4"), std::nullopt);

    // The schema of the node marks the address and the endpoints.
    const auto* nodeType = ::Engine::TypeRegistry::Instance().Of<WebConfiguratorConfigNode>();
    const auto* type = ::Engine::TypeRegistry::Instance().Of<Configuration::WebRequestConfiguration>();
    ASSERT_NE(type, nullptr);
    const auto schema = Serialization::Json::JsonSchemaGenerator().Generate(nodeType);
    ASSERT_NE(schema, nullptr);
    std::vector<std::string> marked;
    // Each field must have a definition in the generated schema, whether it is marked or not. The
    // marked ones are gathered in field order, so moving a marked field in the type changes the
    // expected list too.
    for (const auto& field : type->Fields()) {
        const auto* definition = schema->GetFieldDefinition(field.Name(), type);
        ASSERT_NE(definition, nullptr) << field.Name();
        ASSERT_NE(definition->fieldInfo, nullptr);
        const auto* mark = definition->fieldInfo->GetAttribute<Serialization::JsonSchema::JsonDisableRemoteChangesAttribute>();
        if (mark) {
            EXPECT_EQ(mark->SchemaPropertyName(), "disableRemoteChanges");
            marked.push_back(field.Name());
        }
    }
    EXPECT_EQ(marked, (std::vector<std::string>{"requestUrl", "getDiffEndpoint", "getDiffByNameEndpoint",
                                                "cancelExperimentDiffDistributionEndpoint"}));
}

TEST_F(WebConfiguratorTest, ShippedConfigurationHasTheNodesAtTheirDefaults) {
    // Checks the configuration text that ships against the node's defaults in code. The address is
    // compared with the default object, the others with fixed values, so a change to a default
    // usually has to be made in the text and here as well.
    const auto shipped = ConfigTools::LoadConfigText(false);
    ASSERT_TRUE(shipped);
    const auto config = ConfigTools::LoadConfig(*shipped);
    const auto node = config->GetConfigNode<WebConfiguratorConfigNode>(WebConfiguratorConfigNode::ConfigKey);
    const WebConfiguratorConfigNode defaults;
    EXPECT_EQ(node->webRequestConfiguration.requestUrl, defaults.webRequestConfiguration.requestUrl);
    EXPECT_TRUE(node->webRequestConfiguration.requestUrl.starts_with("https://"));
    EXPECT_TRUE(node->webRequestConfiguration.requestUrl.ends_with("/api/v1/"));
    EXPECT_EQ(node->webRequestConfiguration.timeoutSeconds, 10);
    EXPECT_TRUE(node->waitForConsentBeforeDiffDownload);
    EXPECT_FALSE(node->enableFirebaseFallback);
    EXPECT_EQ(node->panelApplicationIdSource, ApplicationIdSource::ImportedPrellixHubAppId);
    EXPECT_EQ(node->platformVersionConfigs, std::nullopt);
    EXPECT_EQ(node->customVersionName, std::nullopt);
    EXPECT_EQ(ValueOf(config->GetProperty("diffInfo/diffUuid")), "");
    EXPECT_EQ(ValueOf(config->GetProperty("servicesFacade/remoteConfigHandlerTypeName")),
              "Vantorin.Initialization.PluginsRemoteConfigHandler");
}

// ---- Requests ----

TEST_F(WebConfiguratorTest, ByVersionConfigSendsItsBodyAndKeepsTheSeed) {
    // The empty application id fits any application, and version and platform match the test
    // device, so the shorter request by version config is chosen.
    UseConfig(R"("platformVersionConfigs":[{"applicationId":"","platformName":"Android","versionName":"1.4.0","platformVersionConfigUuid":"vc-1"}])",
              R"("experimentUuid":"exp-1","diffUuid":"diff-1")");
    // The legal question is already answered when the service starts, so the download does not
    // wait and the body says "has_consent": true.
    consent->asked = true;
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
    // The seed is drawn once, stored as a preference and lies in [0, 1). The upper bound is
    // exclusive, as EXPECT_LT demands.
    const float seed = Prefs::GetFloat(ConfigDiffDownload::PlayerSeedPrefName);
    EXPECT_GE(seed, 0.0f);
    EXPECT_LT(seed, 1.0f);
    EXPECT_FLOAT_EQ(body["player_seed"].get<float>(), seed);
    const auto& parameters = body["parameters"];
    // These three depend on the machine that runs the test. Their form is checked here, and they
    // are removed before the exact comparison below.
    for (const char* key : {"os-version", "culture", "country"}) {
        ASSERT_TRUE(parameters.contains(key)) << key;
        EXPECT_TRUE(parameters[key].is_string());
    }
    // Two letters in lower case: a culture has to be reduced to its language before it is sent.
    EXPECT_EQ(parameters["culture"].get<std::string>().size(), 2u);
    EXPECT_EQ(parameters["culture"].get<std::string>(), ::Engine::TextInfo::ToLowerInvariant(parameters["culture"].get<std::string>()));
    EXPECT_EQ(parameters["country"].get<std::string>(), ::Engine::TextInfo::ToLowerInvariant(parameters["country"].get<std::string>()));
    body.erase("player_seed");
    body["parameters"].erase("os-version");
    body["parameters"].erase("culture");
    body["parameters"].erase("country");
    // With the varying members gone, the whole body is compared, so an additional or absent member
    // fails as well. The version config's uuid takes the place of application, platform and
    // version.
    EXPECT_EQ(body, json::parse(R"({"has_consent":true,"is_editor":false,
        "parameters":{"tester-mode":"false","new-user":true},
        "experiment_info":{"iteration":0,"experiment_uuid":"exp-1","experiment_diff_uuid":"diff-1"},
        "version_config_uuid":"vc-1"})"));

    // A later request, and a later start on the same device: the same seed, and no longer a new user.
    auto second = Download();
    ASSERT_TRUE(Until([&] { return second->done; }));
    // A new service on the same preferences stands for the next launch. The stored seed and the
    // new-user mark are what link the two.
    service.reset();
    Start();
    auto third = Download();
    ASSERT_TRUE(Until([&] { return third->done; }));
    ASSERT_EQ(Requests().size(), 3u);
    EXPECT_EQ(Prefs::GetInt(ConfigDiffController::NewUserParameterPrefKey), 1);
    EXPECT_FLOAT_EQ(json::parse(Requests()[1].body)["player_seed"].get<float>(), seed);
    // Whether the player is new is settled for the whole run, not per request: the second request
    // of the first run still says true although the mark may already be stored, and the first
    // request after the restart says false.
    EXPECT_EQ(json::parse(Requests()[1].body)["parameters"]["new-user"], true);
    EXPECT_FLOAT_EQ(json::parse(Requests()[2].body)["player_seed"].get<float>(), seed);
    EXPECT_EQ(json::parse(Requests()[2].body)["parameters"]["new-user"], false);
}

TEST_F(WebConfiguratorTest, ByNameSendsApplicationPlatformAndVersion) {
    // A version config for another version falls back to the request by name.
    UseConfig(R"("panelApplicationIdSource":2,"firebaseProjectId":"tollmere-fb","useCustomVersionName":true,"customVersionName":"7.7",)"
              R"("platformVersionConfigs":[{"applicationId":"tollmere-fb","platformName":"Android","versionName":"7.6","platformVersionConfigUuid":"old"}],)"
              R"("waitForConsentBeforeDiffDownload":false)");
    // The entry is for "7.6" and the node reports "7.7", so the uuid lookup gives nothing and the
    // request by name is used. The source value 2 picks the Firebase project id, as the body below
    // shows.
    Start();
    // Set before the download because the body carries the switch as the text "true". It is also
    // stored, so it outlasts this service.
    service->SetTesterMode(true);
    ::Engine::Testing::LogCapture log;
    auto outcome = Download();
    ASSERT_TRUE(Until([&] { return outcome->done; }));
    EXPECT_TRUE(log.Contains(::Engine::LogType::Warning, "Version Config was uploaded for version '7.6', which is different from current version '7.7'"));
    EXPECT_TRUE(log.Contains(::Engine::LogType::Warning, "Using less efficient request for downloading diff."));
    EXPECT_TRUE(log.Contains("Web Configurator Remote Config Handler sending get diff request to '" + server.Url("/api/v1/") +
                             "' for platform 'Android' and version '7.7'"));
    ASSERT_EQ(Requests().size(), 1u);
    EXPECT_EQ(Requests()[0].path, "/api/v1/runtime/get-diff-by-name");
    auto body = json::parse(Requests()[0].body);
    // The seed is random on a fresh device, so it is left out of the exact comparison.
    body.erase("player_seed");
    // The legal question is unanswered: "has_consent" false and only the tester switch.
    EXPECT_EQ(body, json::parse(R"({"has_consent":false,"is_editor":false,"parameters":{"tester-mode":"true"},
        "experiment_info":{"iteration":0,"experiment_uuid":"","experiment_diff_uuid":""},
        "application_id":"tollmere-fb","platform_id":"android-gp","version":"7.7"})"));
    EXPECT_EQ(Prefs::GetInt(TesterModeController::TesterModePrefKey), 1);
}

TEST_F(WebConfiguratorTest, WithoutConsentServiceTheRequestGoesAtOnce) {
    // The node does not switch waiting off, and it is on by default. With no consent service there
    // is nobody to wait for, so the request must not hang, and it goes out without consent.
    UseConfig();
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
    // Counts announcements of a finished download. One request serves two callers here, and the
    // event comes once for each caller, hence the 2 further down.
    service->ConfigDiffDownloaded.Add([&downloaded](std::string diff) {
        EXPECT_EQ(diff, R"({"game":{"speed":"2"}})");
        ++downloaded;
    });
    ::Engine::Testing::LogCapture log;
    auto first = Download();
    auto second = Download();
    EXPECT_TRUE(log.Contains("Web Configurator Remote Config Handler waiting for consent"));
    // Logged for the second caller only; the first one started the download.
    EXPECT_EQ(log.Count("Web Configurator Remote Config Handler config download already in progress"), 1);
    EXPECT_TRUE(service->IsDownloadingConfigDiff());
    // A change for another kind of consent must not release the request. Only the Legal one does.
    consent->changed.Raise(static_cast<ConsentType>(2));
    Settle();
    EXPECT_TRUE(Requests().empty());

    // The flag is set before the event, so a listener that reads it on the event finds the answer
    // already there.
    consent->asked = true;
    consent->changed.Raise(ConsentType::Legal);
    ASSERT_TRUE(Until([&] { return first->done && second->done; }));
    EXPECT_EQ(Requests().size(), 1u);
    EXPECT_TRUE(first->success && second->success);
    EXPECT_EQ(second->content, R"({"game":{"speed":"2"}})");
    EXPECT_EQ(downloaded, 2);
    // The text goes into the cache file as received, ready for a later start without the server.
    EXPECT_EQ(CacheFile(), R"({"game":{"speed":"2"}})");
    EXPECT_EQ(service->GetLastDownloadedConfigDiff(), R"({"game":{"speed":"2"}})");
    EXPECT_TRUE(service->HasDownloadedConfigDiff());
    EXPECT_FALSE(service->IsDownloadingConfigDiff());
    // Downloading applies nothing.
    EXPECT_EQ(ConfigValue("game/speed"), "1");
    EXPECT_FALSE(service->HasAppliedConfigDiff());
    // The download is over, so a further legal answer must not send a second request.
    consent->changed.Raise(ConsentType::Legal);
    Settle();
    EXPECT_EQ(Requests().size(), 1u);
}

TEST_F(WebConfiguratorTest, RequestsThatCannotBeMadeFailWithoutSending) {
    // The node brings its own web settings here, so UseConfig does not add the local server's
    // address.
    UseConfig(R"("webRequestConfiguration":{"requestUrl":""})");
    Start(false);
    ::Engine::Testing::LogCapture log;
    auto outcome = Download();
    // Finished inside the call, without a frame in between.
    ASSERT_TRUE(outcome->done);
    EXPECT_FALSE(outcome->success);
    EXPECT_EQ(outcome->content, "");
    EXPECT_TRUE(log.Contains(::Engine::LogType::Error,
                             "Cannot download remote config. Remote Config Service url is not set up. Check config."));
    // A download that never started must not count as running, or later callers would join it and
    // wait for ever.
    EXPECT_FALSE(service->IsDownloadingConfigDiff());

    // Used directly, without the service, because the service takes the platform from the device
    // and could not be given "PS4".
    auto download = std::make_shared<ConfigDiffDownload>();
    Configuration::WebRequestConfiguration web;
    web.requestUrl = server.Url("/api/v1/");
    Outcome unsupported;
    // The callback runs before this call returns, so it can refer to a local of the test.
    download->SendGetDiffRequest(web, "app", "PS4", "1.0", true, false, nullptr, [&unsupported](bool success, std::string content) {
        unsupported = {true, success, std::move(content)};
    });
    EXPECT_TRUE(unsupported.done);
    EXPECT_FALSE(unsupported.success);
    EXPECT_EQ(unsupported.content, "Unsupported platform");
    EXPECT_TRUE(log.Contains(::Engine::LogType::Error, "Cannot download config diff. Platform 'PS4' is not supported"));
    Settle();
    EXPECT_TRUE(Requests().empty());
}

// ---- Answers ----

TEST_F(WebConfiguratorTest, ErrorStatusReportsTheServersBodyAndKeepsTheCache) {
    // Waiting for consent is off, so the consent service that Start adds does not hold the request
    // back.
    UseConfig(R"("waitForConsentBeforeDiffDownload":false)");
    Start();
    // A cache from an earlier run. The failed download must neither overwrite nor delete it.
    Utility::FileUtility::WriteTextFile(ConfigDiffCache::DiffCacheFilePath, "{\"old\":1}", Utility::TargetDirectory::PersistentDataPath);
    Answer(500, "server broke");
    ::Engine::Testing::LogCapture log;
    auto outcome = Download();
    ASSERT_TRUE(Until([&] { return outcome->done; }));
    EXPECT_FALSE(outcome->success);
    const std::string url = server.Url("/api/v1/runtime/get-diff-by-name");
    // The middle of the message holds the network library's own wording, so only the start with
    // the address and the end with the server's body are compared.
    EXPECT_TRUE(outcome->content.starts_with("Failure during fetching config from '" + url + "'. Error: '")) << outcome->content;
    EXPECT_TRUE(outcome->content.ends_with("'\nResponse: 'server broke'")) << outcome->content;
    EXPECT_TRUE(log.Contains(::Engine::LogType::Error, outcome->content));
    EXPECT_TRUE(log.Contains("Web Configurator Remote Config Handler get diff request result in success = 'False'"));
    EXPECT_FALSE(service->HasDownloadedConfigDiff());
    EXPECT_EQ(CacheFile(), "{\"old\":1}");
}

// Needs neither server nor Core, so it runs without the fixture.
TEST(ConfigDiffDownloadText, ByteOrderMarksNameTheEncoding) {
    // Without a mark the bytes are taken as they stand. One four-byte mark begins with the same
    // two bytes as a two-byte one, so the longer has to be tried first; otherwise that row would
    // be split into units of the wrong size.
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
    service->ConfigDiffApplied.Add([&applied] { ++applied; });

    // An empty text and no text both count as an application: the event comes and the flag is set,
    // but no patch file is written. Code waiting for the first application thus goes on even if
    // there was nothing to apply.
    service->ApplyConfigDiff(std::string());
    service->ApplyConfigDiff(std::nullopt);
    EXPECT_EQ(applied, 2);
    EXPECT_TRUE(service->HasAppliedConfigDiff());
    EXPECT_FALSE(Utility::FileUtility::FileExists(ConfigTools::LastPatchFilename, Utility::TargetDirectory::PersistentDataPath));

    // The node is fetched before the patch and read again after it. The patch has to change this
    // very object, because others hold on to it; "groupName", which the diff does not name, keeps
    // its value.
    const auto diffInfo = service->RemoteDiffConfigNode();
    ASSERT_NE(diffInfo, nullptr);
    service->ApplyConfigDiff(std::string(R"({"game":{"speed":"3"},"diffInfo":{"experimentUuid":"e","diffUuid":"d"}})"));
    EXPECT_EQ(applied, 3);
    EXPECT_EQ(ConfigValue("game/speed"), "3");
    EXPECT_EQ(diffInfo->experimentUuid, "e");
    EXPECT_EQ(diffInfo->diffUuid, "d");
    EXPECT_EQ(diffInfo->groupName, "kept");

    // Not JSON: the configuration stays as it was.
    ::Engine::Testing::LogCapture log;
    // A text that cannot be read is announced like the others, so the count goes to 4, while the
    // values stay and the reason is logged as an error.
    service->ApplyConfigDiff(std::string("<html>not a diff"));
    EXPECT_EQ(applied, 4);
    EXPECT_EQ(ConfigValue("game/speed"), "3");
    EXPECT_EQ(ConfigValue("game/name"), "van");
    EXPECT_FALSE(log.messages(::Engine::LogType::Error).empty());
}

TEST_F(WebConfiguratorTest, DownloadAndApplyAppliesOnSuccessOnly) {
    UseConfig(R"("waitForConsentBeforeDiffDownload":false)");
    Start();
    int applied = 0;
    service->ConfigDiffApplied.Add([&applied] { ++applied; });
    // Empty until the callback has come, which tells "not yet" from "false".
    std::optional<bool> result;
    Answer(404, "no diff");
    service->DownloadAndApplyConfigDiff([&result](bool success) { result = success; });
    ASSERT_TRUE(Until([&] { return result.has_value(); }));
    EXPECT_FALSE(*result);
    EXPECT_EQ(applied, 0);

    // Emptied before the next download. With the old result still in place, Until would return at
    // once and the check would read the previous answer.
    result.reset();
    Answer(200, R"({"game":{"speed":"4"}})");
    service->DownloadAndApplyConfigDiff([&result](bool success) { result = success; });
    ASSERT_TRUE(Until([&] { return result.has_value(); }));
    EXPECT_TRUE(*result);
    EXPECT_EQ(applied, 1);
    EXPECT_EQ(ConfigValue("game/speed"), "4");

    // An answer that is no JSON is a failed download: nothing is applied or cached.
    result.reset();
    // Status 200 alone does not make a success. The cache still holds the speed "4" from the
    // download before.
    Answer(200, "<html>maintenance</html>");
    service->DownloadAndApplyConfigDiff([&result](bool success) { result = success; });
    ASSERT_TRUE(Until([&] { return result.has_value(); }));
    EXPECT_FALSE(*result);
    EXPECT_EQ(applied, 1);
    EXPECT_EQ(ConfigValue("game/speed"), "4");
    EXPECT_EQ(CacheFile(), R"({"game":{"speed":"4"}})");
}

TEST_F(WebConfiguratorTest, ADiffAnswerThatIsNotOneCompleteObjectFailsAndLeavesWhatIsStored) {
    UseConfig(R"("waitForConsentBeforeDiffDownload":false)");
    StartAsCoreService();
    // Plays one launch through the handler: flags cleared, a new handler, Core's success raised,
    // then frames until it has finished.
    const auto runHandler = [this] {
        WebConfiguratorRemoteConfigHandler::ResetForTests();
        auto handler = std::make_shared<WebConfiguratorRemoteConfigHandler>();
        bool done = false;
        handler->Initialize([&done] { done = true; });
        Core::InitializationSucceeded().Raise();
        EXPECT_TRUE(Until([&] { return done; }));
        // The handler is detached again, so the plain downloads in the loop below are not applied
        // through it.
        handler->Deinitialize({});
    };
    const auto stored = [](const char* file) {
        return Utility::FileUtility::ReadTextFile(file, Utility::TargetDirectory::PersistentDataPath);
    };
    // One good round first. It leaves a cache, a patch and a counter patch, against which the bad
    // answers are measured.
    Answer(200, R"({"game":{"speed":"3"}})");
    runHandler();
    ASSERT_EQ(ConfigValue("game/speed"), "3");
    const auto patch = stored(ConfigTools::LastPatchFilename);
    const auto counterPatch = stored(ConfigTools::LastCounterPatchFilename);
    ASSERT_TRUE(patch && counterPatch);
    int downloaded = 0;
    // Added after the good round, so the counter starts at 0 and has to stay there.
    service->ConfigDiffDownloaded.Add([&downloaded](const std::string&) { ++downloaded; });

    // Cut off after a key, cut off inside a string, a page of HTML, bytes that are no text, and a
    // whole object with text after it. The last shows that reading a valid object at the start is
    // not enough: the answer has to end where the object ends.
    const char* answers[] = {R"({"game":)", R"({"game":{"speed":"7","name":"tru)", "<html><body>Maintenance</body></html>",
                             "\x89PNG\r\n\x1a\n", R"({"game":{"speed":"7"}} trailing)"};
    for (const char* answer : answers) {
        SCOPED_TRACE(answer);
        ::Engine::Testing::LogCapture log;
        Answer(200, answer);
        const auto outcome = Download();
        ASSERT_TRUE(Until([&] { return outcome->done; }));
        EXPECT_FALSE(outcome->success);
        // Reports on the latest download. The good one before had succeeded, so the failure has to
        // clear it.
        EXPECT_FALSE(service->HasDownloadedConfigDiff());
        EXPECT_TRUE(log.Contains("Web Configurator diff answer is not one complete JSON object"));
        // Each bad answer is tried a second time through the handler, which falls back on the
        // cached diff. That gives the speed "3" again and leaves the stored patches as they were.
        runHandler();
        EXPECT_EQ(ConfigValue("game/speed"), "3");
        EXPECT_EQ(ConfigValue("game/name"), "van");
        EXPECT_EQ(stored(ConfigTools::LastPatchFilename), patch);
        EXPECT_EQ(stored(ConfigTools::LastCounterPatchFilename), counterPatch);
        EXPECT_EQ(CacheFile(), R"({"game":{"speed":"3"}})");
        EXPECT_EQ(downloaded, 0);
    }

    // The next start without the server applies the last good diff.
    server.Stop();
    // With the server stopped, the "3" can come only from what the good round stored.
    UseConfig(R"("waitForConsentBeforeDiffDownload":false)");
    StartAsCoreService();
    runHandler();
    EXPECT_EQ(ConfigValue("game/speed"), "3");
}

TEST_F(WebConfiguratorTest, CallsDuringAStalledRequestJoinIt) {
    UseConfig(R"("waitForConsentBeforeDiffDownload":false)");
    Start();
    // Switched on before the download, so that its request is held at the gate.
    stall = true;
    Answer(200, R"({"game":{"speed":"6"}})");
    auto first = Download();
    // Makes sure that the request is really under way. A second call made earlier would not show
    // that an open request can be joined.
    ASSERT_TRUE(Until([&] { return !Requests().empty(); }));
    ::Engine::Testing::LogCapture log;
    auto second = Download();
    Settle();
    EXPECT_EQ(log.Count("Web Configurator Remote Config Handler config download already in progress"), 1);
    // Neither caller may be told anything while the server still holds its answer.
    EXPECT_FALSE(first->done || second->done);
    EXPECT_TRUE(service->IsDownloadingConfigDiff());
    gate.Open();
    ASSERT_TRUE(Until([&] { return first->done && second->done; }));
    EXPECT_EQ(Requests().size(), 1u);
    EXPECT_EQ(first->content, R"({"game":{"speed":"6"}})");
    EXPECT_EQ(second->content, first->content);
}

// ---- Cancellation of experiment diffs ----

TEST_F(WebConfiguratorTest, ScheduledCancellationRefusesOnlyANewExperiment) {
    UseConfig(R"("waitForConsentBeforeDiffDownload":false)", R"("experimentUuid":"exp-old")");
    Start();
    // A refused diff is replaced by the cached one, so the cache needs a text of its own that can
    // be told from the answers.
    Utility::FileUtility::WriteTextFile(ConfigDiffCache::DiffCacheFilePath, R"({"cached":"1"})", Utility::TargetDirectory::PersistentDataPath);
    struct Case {
        std::string diff;
        bool refused;
    };
    // The running experiment is "exp-old". The same experiment, a diff without "diffInfo" and one
    // without an experiment are let through; only "exp-new" names a different one and is refused.
    // That row comes last, because the check after the loop needs the request for cancellation to
    // have been used up.
    const std::vector<Case> cases{
        {R"({"diffInfo":{"experimentUuid":"exp-old","diffUuid":"d0"}})", false},
        {R"({"game":{"speed":"5"}})", false},
        {R"({"diffInfo":{"diffUuid":"d1"}})", false},
        {R"({"diffInfo":{"experimentUuid":"exp-new","diffUuid":"d2"}})", true},
    };
    for (const auto& [diff, refused] : cases) {
        SCOPED_TRACE(diff);
        Answer(200, diff);
        service->ScheduleNextExperimentDiffCancellation();
        ::Engine::Testing::LogCapture log;
        auto outcome = Download();
        ASSERT_TRUE(Until([&] { return outcome->done; }));
        // A refusal is still a success for the caller, who gets the cached text in place of the
        // new diff.
        EXPECT_TRUE(outcome->success);
        EXPECT_EQ(outcome->content, refused ? R"({"cached":"1"})" : diff);
        if (refused) {
            EXPECT_TRUE(log.Contains("Web Configurator Remote Config Handler get diff request cancelled"));
            // The server is told in a request of its own, which may still be running when the
            // caller already has its result. Hence the second wait.
            ASSERT_TRUE(Until([&] { return log.Contains("Diff distribution canceled for experiment 'exp-new' diff 'd2'"); }));
            EXPECT_EQ(Requests().back().method, "GET");
            EXPECT_EQ(Requests().back().path, "/api/v1/runtime/cancel-diff-distribution/exp-new/d2");
        } else {
            // Gives a wrong cancellation time to arrive. The last request then still has to be the
            // diff request itself.
            Settle();
            EXPECT_EQ(Requests().back().method, "POST");
            // The accepted diff has replaced the cache file. It is written again so that each case
            // starts from the same cache.
            Utility::FileUtility::WriteTextFile(ConfigDiffCache::DiffCacheFilePath, R"({"cached":"1"})",
                                                Utility::TargetDirectory::PersistentDataPath);
        }
    }

    // The request is spent: the next new experiment is accepted.
    Answer(200, R"({"diffInfo":{"experimentUuid":"exp-3","diffUuid":"d3"}})");
    // Nothing was applied in between, so "exp-3" is as new as "exp-new" was. It gets through
    // because the refusal was good for one diff only.
    auto accepted = Download();
    ASSERT_TRUE(Until([&] { return accepted->done; }));
    EXPECT_EQ(accepted->content, R"({"diffInfo":{"experimentUuid":"exp-3","diffUuid":"d3"}})");
}

TEST_F(WebConfiguratorTest, FailedCancellationStillRefusesWithTheEmptyText) {
    UseConfig(R"("waitForConsentBeforeDiffDownload":false)");
    Start();
    // The cancel route answers with an error from here on. No cache is written in this test, so
    // there is no text to return for a refused diff.
    cancelStatus = 500;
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
        service->ScheduleNextExperimentDiffCancellation();
        ::Engine::Testing::LogCapture log;
        auto outcome = Download();
        ASSERT_TRUE(Until([&] { return outcome->done; }));
        // The new diff is held back whether or not the server accepts the cancellation, so its
        // error does not reach the caller.
        EXPECT_TRUE(outcome->success);
        EXPECT_EQ(outcome->content, "");
        // This line is logged after a failed request too, which is why the error is checked
        // separately.
        ASSERT_TRUE(Until([&] { return log.Contains("Diff distribution canceled for experiment '" + experiment + "' diff '" + diff + "'"); }));
        EXPECT_TRUE(log.Contains(::Engine::LogType::Error, "Failure during cancellation of diff distribution '" +
                                                               server.Url("/api/v1/runtime/cancel-diff-distribution/" + path) + "'. Error: '"));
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
    // An absent key and "true" in any spelling of upper and lower case let the request go. Any
    // other text stops it, and so does a failed fetch, although there the key is unknown as well.
    const std::vector<Case> cases{{std::nullopt, false, true}, {"tRuE", false, true}, {"TRUE", false, true},
                                  {"false", false, false},     {"yes", false, false}, {std::nullopt, true, false}};
    std::size_t expectedRequests = 0;
    for (const auto& [value, failFetch, sent] : cases) {
        SCOPED_TRACE(value.value_or(failFetch ? "(fetch fails)" : "(absent)"));
        ::Engine::Testing::LogCapture log;
        auto outcome = Download();
        EXPECT_TRUE(log.Contains("Web Configurator Remote Config Handler waiting for firebase fallback"));
        // Each download asks Firebase anew; the answer of an earlier round is not reused.
        ASSERT_EQ(firebase->fetches.size(), 1u);
        if (failFetch) {
            firebase->Fail();
        } else {
            // Another value is always in the answer, so the absent case means that this one key is
            // not there, not that the answer is empty.
            Firebase::RemoteConfigValues values{{"OTHER", "1"}};
            if (value) values["ENABLE_PRELLIX_REMOTE_CONFIG"] = *value;
            firebase->Answer(values);
        }
        if (sent) {
            // The record of requests is never emptied, so the expected number runs on over the
            // cases.
            ++expectedRequests;
            ASSERT_TRUE(Until([&] { return outcome->done; }));
            EXPECT_TRUE(outcome->success);
        } else {
            // Ended at once as failed, so callers fall back to the cached diff.
            EXPECT_TRUE(outcome->done);
            EXPECT_FALSE(outcome->success);
            EXPECT_FALSE(outcome->content.empty());
            EXPECT_FALSE(service->IsDownloadingConfigDiff());
            Settle();
        }
        EXPECT_EQ(Requests().size(), expectedRequests);
    }
}

TEST_F(WebConfiguratorTest, FirebaseSwitchWithoutFirebaseEndsTheDownload) {
    UseConfig(R"("waitForConsentBeforeDiffDownload":false,"enableFirebaseFallback":true)");
    Start(true, false);
    ::Engine::Testing::LogCapture log;
    // Tried twice, because a first attempt that left the download open would make the second join
    // it. The two log counts below, 2 and 0, rule that out.
    for (int attempt = 0; attempt < 2; ++attempt) {
        auto outcome = Download();
        EXPECT_TRUE(outcome->done);
        EXPECT_FALSE(outcome->success);
        EXPECT_EQ(outcome->content, "Firebase fallback is enabled, but implementation of 'IFirebaseRemoteConfigService' could not be found.");
    }
    EXPECT_EQ(log.Count("Firebase fallback is enabled, but implementation of 'IFirebaseRemoteConfigService' could not be found."), 2);
    EXPECT_EQ(log.Count("Web Configurator Remote Config Handler config download already in progress"), 0);
    Settle();
    EXPECT_TRUE(Requests().empty());
}

// ---- Started by the SDK ----

TEST_F(WebConfiguratorTest, CoreStartsTheServiceAfterTheConsentServiceAndItDownloadsOnTheLegalAnswer) {
    // The registry belongs to the process, so the type is registered once even if the test is
    // repeated in the same run. Core can then find and create the fake by itself.
    static const bool registered = [] {
        ::Engine::TypeRegistry::Instance().RegisterAssembly("WebConfiguratorTests", [](::Engine::TypeRegistry::Unit& unit) {
            unit.Class<FakeConsentService>("Tests.WebConfigurator.FakeConsentService")
                .Implements<Privacy::IConsentService>()
                .With(RequiredServicesAttribute());
        });
        return true;
    }();
    (void)registered;
    ::Engine::Testing::TempFolder resources{"sdk-webconfigurator"};
    resources.Write("Core/config.json", R"({"servicesFacade":{"initializeCoreAutomatically":"false","remoteConfigHandlerTypeName":""},)"
                                        R"("ConfigServiceConfigNode":{"webRequestConfiguration":{"requestUrl":")" +
                                            server.Url("/api/v1/") + R"("}}})");
    resources.Write("Core/BuildDefines/platformInfo.txt", "3");
    ::Engine::Storage::Resources::SetRoot(resources.path());
    // The new resource root counts only for what is read from now on, so the values cached from
    // the old one are dropped first.
    Platform::ResetForTests();
    ConfigTools::ResetConfigCache();
    // Without the limit Core would also start the services of whatever else is linked into the
    // test program. The fake's own assembly has to be in the list, or there would be no consent
    // service to start.
    Core::LimitServiceDiscoveryTo(std::vector<std::string>{FoundationAssemblyName, "Vantorin.WebConfigurator", "WebConfiguratorTests"});
    ::Engine::Testing::LogCapture log;
    std::optional<bool> started;
    Core::Initialize([&started](bool result) { started = result; });
    // Lifted at once so that it does not carry over to later tests. The start has already finished
    // here, as the check that follows confirms.
    Core::LimitServiceDiscoveryTo(std::nullopt);
    ASSERT_EQ(started, true);

    // Core has created this instance itself; the fixture's own service stays empty in this test.
    const auto startedService = Core::GetService<WebConfiguratorService>();
    ASSERT_NE(startedService, nullptr);
    EXPECT_TRUE(startedService->IsInitialized());
    EXPECT_NE(startedService->RemoteDiffConfigNode(), nullptr);
    const std::string text = log.Text();
    // The positions in the log give the order of the starts. The service looks for the consent
    // service, so that one has to come first.
    const auto consentAt = text.find("Will initialize service synchronously: IConsentService");
    const auto serviceAt = text.find("Will initialize service synchronously: WebConfiguratorService");
    ASSERT_NE(consentAt, std::string::npos);
    ASSERT_NE(serviceAt, std::string::npos);
    EXPECT_LT(consentAt, serviceAt) << text;

    // Core's own instance again. Raising the event on the fixture's consent object would reach
    // nobody.
    const auto startedConsent = Core::GetService<FakeConsentService>();
    ASSERT_NE(startedConsent, nullptr);
    bool done = false;
    startedService->DownloadConfigDiff([&done](bool, std::string) { done = true; });
    // The legal answer is still open, so the download must not have sent anything.
    Settle();
    EXPECT_TRUE(Requests().empty());
    startedConsent->asked = true;
    startedConsent->changed.Raise(ConsentType::Legal);
    ASSERT_TRUE(Until([&done] { return done; }));
    EXPECT_EQ(Requests().size(), 1u);
}

}  // namespace
}  // namespace Vantorin::WebConfigurator

namespace Vantorin::WebConfigurator {
namespace {

// ---- Remote configuration handlers ----

TEST_F(WebConfiguratorTest, WebHandlerAppliesTheDownloadBeforeItsCompletionAndServesJoinedCallers) {
    UseConfig(R"("waitForConsentBeforeDiffDownload":false)");
    StartAsCoreService();
    int applied = 0;
    service->ConfigDiffApplied.Add([&applied] { ++applied; });
    auto handler = std::make_shared<WebConfiguratorRemoteConfigHandler>();
    EXPECT_FALSE(handler->IsAwaitable());
    stall = true;
    Answer(200, R"({"game":{"speed":"7"}})");
    // Each entry is built at the moment of the callback. "first:7:1" therefore shows that the
    // value was in place and the application announced before the handler said it was done.
    std::vector<std::string> seen;
    ::Engine::Testing::LogCapture log;
    handler->Initialize([&] { seen.push_back("first:" + ConfigValue("game/speed") + ":" + std::to_string(applied)); });
    Settle();
    EXPECT_TRUE(Requests().empty());  // Core has not started yet
    // The download begins with Core's success, not with Initialize.
    Core::InitializationSucceeded().Raise();
    ASSERT_TRUE(Until([&] { return !Requests().empty(); }));
    EXPECT_TRUE(WebConfiguratorRemoteConfigHandler::IsLoadingRemoteConfig());
    // A second handler object joins the same download, because the loading state is shared by all
    // handlers of this type.
    auto other = std::make_shared<WebConfiguratorRemoteConfigHandler>();
    other->Initialize([&] { seen.push_back("second"); });
    EXPECT_EQ(log.Count("Web Configurator Remote Config Handler config download already in progress"), 1);
    gate.Open();
    ASSERT_TRUE(Until([&] { return seen.size() == 2; }));
    // Callers are served in the order in which they came, from one request.
    EXPECT_EQ(seen, (std::vector<std::string>{"first:7:1", "second"}));
    EXPECT_EQ(Requests().size(), 1u);
    EXPECT_EQ(log.Count("Web Configurator Remote Config Handler diff download result isSuccess = 'True'"), 1);
    EXPECT_TRUE(WebConfiguratorRemoteConfigHandler::IsRemoteConfigLoaded());
    EXPECT_FALSE(WebConfiguratorRemoteConfigHandler::IsLoadingRemoteConfig());

    // A failed download brings back the cached diff.
    WriteCache(R"({"game":{"speed":"2"}})");
    Answer(500, "down");
    bool done = false;
    // The same handler can be started again, and again it waits for Core's success.
    handler->Initialize([&] { done = true; });
    Core::InitializationSucceeded().Raise();
    ASSERT_TRUE(Until([&] { return done; }));
    EXPECT_EQ(ConfigValue("game/speed"), "2");
    EXPECT_EQ(applied, 2);
    EXPECT_EQ(log.Count("Web Configurator Remote Config Handler diff download result isSuccess = 'False'"), 1);

    // Once deinitialised, downloads of others are not applied through it.
    bool stopped = false;
    // Stopping has nothing to wait for, so the callback comes within the call.
    handler->Deinitialize([&] { stopped = true; });
    EXPECT_TRUE(stopped);
    Answer(200, R"({"game":{"speed":"9"}})");
    // The service still downloads for whoever asks. With the handler gone nobody applies the
    // result, so the speed stays at "2".
    auto outcome = Download();
    ASSERT_TRUE(Until([&] { return outcome->done; }));
    EXPECT_EQ(ConfigValue("game/speed"), "2");
}

TEST_F(WebConfiguratorTest, CoreStartsTheWebHandlerWhichPatchesLiveNodesAndFallsBackToTheCacheOffline) {
    ::Engine::Testing::TempFolder resources{"sdk-webconfigurator-handler"};
    resources.Write("Core/config.json",
                    R"({"servicesFacade":{"initializeCoreAutomatically":"false",)"
                    R"("remoteConfigHandlerTypeName":"Vantorin.WebConfigurator.WebConfiguratorRemoteConfigHandler"},)"
                    R"("ConfigServiceConfigNode":{"waitForConsentBeforeDiffDownload":false,"webRequestConfiguration":{"requestUrl":")" +
                        server.Url("/api/v1/") + R"("}},"diffInfo":{"diffUuid":"","experimentUuid":""}})");
    resources.Write("Core/BuildDefines/platformInfo.txt", "3");
    ::Engine::Storage::Resources::SetRoot(resources.path());
    // One launch of the program: cached platform and configuration dropped, the services limited
    // to the two assemblies that are needed, then Core started from the files in the temporary
    // folder.
    const auto startCore = [this] {
        Platform::ResetForTests();
        ConfigTools::ResetConfigCache();
        Core::LimitServiceDiscoveryTo(std::vector<std::string>{FoundationAssemblyName, "Vantorin.WebConfigurator"});
        std::optional<bool> started;
        Core::Initialize([&started](bool result) { started = result; });
        Core::LimitServiceDiscoveryTo(std::nullopt);
        EXPECT_EQ(started, true);
        return Core::GetService<WebConfiguratorService>();
    };
    // Set before the start, because Core starts the handler and the handler sends the request.
    Answer(200, R"({"diffInfo":{"diffUuid":"d-1"}})");
    const auto started = startCore();
    ASSERT_NE(started, nullptr);
    // Fetched before the frames that bring the answer in, so what follows shows that the download
    // changes the node others already hold, and that the node says so exactly once.
    const auto liveNode = started->RemoteDiffConfigNode();
    ASSERT_NE(liveNode, nullptr);
    int updated = 0;
    liveNode->UpdatedExternally.Add([&updated] { ++updated; });
    ASSERT_TRUE(Until([] { return WebConfiguratorRemoteConfigHandler::IsRemoteConfigLoaded(); }));
    EXPECT_EQ(liveNode->diffUuid, "d-1");
    EXPECT_EQ(updated, 1);
    EXPECT_TRUE(started->HasAppliedConfigDiff());
    EXPECT_TRUE(Utility::FileUtility::FileExists(ConfigTools::LastPatchFilename, Utility::TargetDirectory::PersistentDataPath));

    // Next start, the server is gone: the cached diff is applied (the stored patch is dropped, so only
    // the cache can bring the value back).
    server.Stop();
    Utility::FileUtility::DeleteFile(ConfigTools::LastPatchFilename, Utility::TargetDirectory::PersistentDataPath);
    Core::ResetForTests();
    // The loaded flag is still true from the first start. Without this reset the second wait would
    // end at once, before the cached diff had been tried.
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
    // Core has already succeeded when Initialize is called. The Firebase fetch stays unanswered
    // here, as the test sets both diffs by hand.
    Core::InitializationSucceeded().Raise();
    handler->Initialize(nullptr);
    struct Case {
        std::string web, firebase, merged;
    };
    // In the first case both sides set "b", and Firebase's "3" replaces the web's "2", while "a"
    // comes from the web alone. An empty side leaves the other as it is.
    const std::vector<Case> cases = {
        {R"({"game":{"a":"1","b":"2"}})", R"({"game":{"b":"3"}})", R"({"game":{"a":"1","b":"3"}})"},
        {R"({"game":{"a":"1"}})", R"({"game":{"a":"1"}})", R"({"game":{"a":"1"}})"},
        {R"({"game":{"a":"1"}})", "", R"({"game":{"a":"1"}})"},
        {"", R"({"game":{"b":"3"}})", R"({"game":{"b":"3"}})"},
    };
    for (const auto& c : cases) {
        // The web side of the merge is read from the cache file, the Firebase side from what was
        // last set on the handler.
        WriteCache(c.web);
        handler->SetLastDownloadedFirebaseConfigDiff(c.firebase);
        // Compared as JSON, since the spacing of a merged text is of no interest.
        EXPECT_EQ(json::parse(handler->GetMergedConfigDiff()), json::parse(c.merged)) << c.web << " + " << c.firebase;
    }
    // Equal diffs are handed on as they are, unmerged.
    WriteCache("{ \"game\" : {\"a\":\"1\"} }");
    handler->SetLastDownloadedFirebaseConfigDiff("{ \"game\" : {\"a\":\"1\"} }");
    EXPECT_EQ(handler->GetMergedConfigDiff(), "{ \"game\" : {\"a\":\"1\"} }");

    // A malformed Firebase value does not cost the web diff.
    WriteCache(R"({"game":{"a":"1"}})");
    // The merge cannot be made, so the web diff is returned just as it is and the error is logged.
    handler->SetLastDownloadedFirebaseConfigDiff("{not json");
    ::Engine::Testing::LogCapture log;
    EXPECT_EQ(handler->GetMergedConfigDiff(), R"({"game":{"a":"1"}})");
    EXPECT_FALSE(log.messages(::Engine::LogType::Error).empty());

    handler->SetLastDownloadedFirebaseConfigDiff(R"({"game":{"b":"5"}})");
    auto restarted = std::make_shared<WebConfiguratorAndFirebaseRemoteConfigHandler>();
    // Saved and then read again from storage, so the value the second handler returns cannot come
    // from memory.
    ASSERT_TRUE(Prefs::Save().Ok());
    Prefs::Reload();
    EXPECT_EQ(restarted->LastDownloadedFirebaseConfigDiff(), R"({"game":{"b":"5"}})");
    EXPECT_EQ(Prefs::GetString(WebConfiguratorAndFirebaseRemoteConfigHandler::FirebaseDiffCacheKey), R"({"game":{"b":"5"}})");
}

TEST_F(WebConfiguratorTest, CombinedHandlerFinishesWhenBothSidesHaveAndPatchesQuietlyFromFirebase) {
    UseConfig(R"("waitForConsentBeforeDiffDownload":false)");
    StartAsCoreService(true);
    // The web side of this test: the server will answer with an error, so this cached diff is what
    // gets applied.
    WriteCache(R"({"game":{"speed":"1","name":"web"}})");
    int applied = 0;
    service->ConfigDiffApplied.Add([&applied] { ++applied; });
    auto handler = std::make_shared<WebConfiguratorAndFirebaseRemoteConfigHandler>();
    EXPECT_FALSE(handler->IsAwaitable());
    int finished = 0;
    handler->Initialize([&finished] { ++finished; });
    ::Engine::Testing::LogCapture log;
    // The second call does not start anything, but its callback is kept. Both are called when the
    // start is over, which makes 2.
    handler->Initialize([&finished] { ++finished; });
    EXPECT_EQ(log.Count("Web Configurator and Firebase Remote Config Handler config already initializing"), 1);
    Answer(500, "down");
    // Starts both sides at once: the Firebase fetch, which the test holds open, and the web
    // download.
    Core::InitializationSucceeded().Raise();
    ASSERT_EQ(firebase->fetches.size(), 1u);
    Settle();
    // The web side is applied and announced without waiting for Firebase. Only the completion
    // waits for both.
    ASSERT_TRUE(Until([&] { return applied == 1; }));
    EXPECT_EQ(ConfigValue("game/name"), "web");
    EXPECT_EQ(finished, 0);  // Firebase has not answered

    // The diff sets only "name", so "speed" keeps the value from the web side. The unrelated key
    // has no effect.
    firebase->Answer({{"CORE_CONFIG_DIFF", R"({"game":{"name":"fire"}})"}, {"other", "x"}});
    EXPECT_EQ(finished, 2);
    EXPECT_EQ(applied, 1);  // patched, not announced
    EXPECT_EQ(ConfigValue("game/name"), "fire");
    EXPECT_EQ(ConfigValue("game/speed"), "1");
    EXPECT_EQ(Prefs::GetString(WebConfiguratorAndFirebaseRemoteConfigHandler::FirebaseDiffCacheKey), R"({"game":{"name":"fire"}})");

    // A later change at Firebase takes the same way as the first answer: stored, patched in, not
    // announced. The second argument lists the keys that changed.
    firebase->updated.Raise({{"CORE_CONFIG_DIFF", R"({"game":{"name":"later"}})"}}, {"CORE_CONFIG_DIFF"});
    EXPECT_EQ(ConfigValue("game/name"), "later");
    EXPECT_EQ(applied, 1);

    // A cut Firebase value is refused before it replaces the stored one.
    firebase->updated.Raise({{"CORE_CONFIG_DIFF", R"({"game":{"name":"cu)"}}, {"CORE_CONFIG_DIFF"});
    EXPECT_EQ(ConfigValue("game/name"), "later");
    EXPECT_EQ(Prefs::GetString(WebConfiguratorAndFirebaseRemoteConfigHandler::FirebaseDiffCacheKey), R"({"game":{"name":"later"}})");
    EXPECT_TRUE(log.Contains("Firebase config diff under 'CORE_CONFIG_DIFF' is not one complete JSON object"));

    // A web download applies the merge through the service.
    Answer(200, R"({"game":{"speed":"8","name":"web2"}})");
    auto outcome = Download();
    ASSERT_TRUE(Until([&] { return outcome->done; }));
    EXPECT_EQ(applied, 2);
    EXPECT_EQ(ConfigValue("game/speed"), "8");
    EXPECT_EQ(ConfigValue("game/name"), "later");

    // Ends the subscription as well: the update that follows must change nothing.
    handler->Deinitialize(nullptr);
    firebase->updated.Raise({{"CORE_CONFIG_DIFF", R"({"game":{"name":"gone"}})"}}, {"CORE_CONFIG_DIFF"});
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
    // Without Firebase its half counts as finished after this one message, so the completion
    // depends on the web download alone.
    EXPECT_EQ(log.Count("Web Configurator and Firebase remote handler could not find Firebase remote config service. It is "
                        "recommended to either install Firebase or use another remote config handler."),
              1);
    ASSERT_TRUE(Until([&] { return finished; }));
    EXPECT_EQ(ConfigValue("game/speed"), "4");
}

}  // namespace
}  // namespace Vantorin::WebConfigurator

namespace Vantorin::WebConfigurator {
namespace {

// ---- Analytics and attribution data ----

class FakeFirebaseAnalytics : public Firebase::IFirebaseService {
public:
    // Both lists keep the order of the calls, and the tests compare that order too.
    std::vector<std::pair<std::string, std::string>> properties;
    std::vector<std::pair<std::string, std::map<std::string, std::string>>> events;

    void SetUserPropertyString(const std::string& name, const std::optional<std::string>& value) override {
        // No value is recorded as an empty text, so the tests cannot tell the two apart.
        properties.emplace_back(name, value.value_or(""));
    }
    void LogEvent(const std::string& name, const Firebase::EventParameters& parameters) override {
        std::map<std::string, std::string> texts;
        // Takes text parameters only; any_cast throws for a value of another type.
        for (const auto& [key, value] : parameters) texts[key] = std::any_cast<std::string>(value);
        events.emplace_back(name, texts);
    }
    void LogEvent(const std::string& name) override { events.emplace_back(name, std::map<std::string, std::string>{}); }
    // Repeated calls are recorded each time, unlike what the name suggests.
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
    // Analytics is the only service in Core here. The configurator is used through the fixture's
    // pointer and has to find analytics when it needs it.
    Core::SetServices({analytics});
    service = std::make_shared<WebConfiguratorService>();
    service->Initialize();
    struct Case {
        std::string diffInfo;
        Pairs properties;
        std::size_t events;
    };
    // A diff without an experiment is a group diff: its uuid goes into "groupDiffUuid", the other
    // property is emptied and an event is logged. With an experiment it is the other way round and
    // there is no event. Emptying the other property keeps a player who changes from one to the
    // other from carrying both.
    const std::vector<Case> cases{
        {R"({"diffUuid":"D","experimentUuid":""})", {{"groupDiffUuid", "D"}, {"diffUuid", ""}}, 1},
        {R"({"diffUuid":"E","experimentUuid":"x"})", {{"diffUuid", "E"}, {"groupDiffUuid", ""}}, 0},
        {R"({"diffUuid":"","experimentUuid":"x"})", {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.diffInfo);
        // Emptied for each case, since the fake goes on collecting.
        analytics->properties.clear();
        analytics->events.clear();
        ::Engine::Testing::LogCapture log;
        service->ApplyConfigDiff(R"({"diffInfo":)" + c.diffInfo + "}");
        EXPECT_EQ(analytics->properties, c.properties);
        ASSERT_EQ(analytics->events.size(), c.events);
        if (c.events) {
            EXPECT_EQ(analytics->events[0].first, "groupDiff");
            // The fixed "D" is enough because the first case is the one with an event.
            EXPECT_EQ(analytics->events[0].second, (std::map<std::string, std::string>{{"uuid", "D"}}));
            EXPECT_TRUE(log.Contains("Analytics Wrapper logged event 'groupDiff' with '1' parameter(s)\n'uuid':'D'"));
        }
        if (c.properties.empty()) {
            EXPECT_EQ(log.Count("Could not set analytics. Diff Uuid in retrieved diff is null or empty. Make sure config and "
                                "schema are uploaded for current version of the application"),
                      1);
        }
    }

    // Without Firebase the properties are only written to the log.
    Core::SetServices({});
    // A new service is started after Core's list has been emptied, so it works without Firebase
    // from its first step.
    service = std::make_shared<WebConfiguratorService>();
    service->Initialize();
    ::Engine::Testing::LogCapture log;
    service->ApplyConfigDiff(std::string(R"({"diffInfo":{"diffUuid":"G","experimentUuid":""}})"));
    EXPECT_TRUE(log.Contains("Analytics Wrapper failed to set (Firebase not installed) user property 'diffUuid':''"));
    EXPECT_TRUE(log.Contains("Analytics Wrapper failed to set (Firebase not installed) user property 'groupDiffUuid':'G'"));
    EXPECT_TRUE(log.Contains("Analytics Wrapper failed to log event (Firebase not installed) 'groupDiff' with '1' parameter(s)"));
}

TEST_F(WebConfiguratorTest, AttributionSourceIsEnabledOnlyForTheWebConfiguratorHandlers) {
    // The name after the last dot decides, so another namespace is accepted, while the ending
    // "Old" is not: it has to be the whole class name and not just its beginning.
    const std::vector<std::pair<std::string, bool>> cases{
        {"Vantorin.WebConfigurator.WebConfiguratorRemoteConfigHandler", true},
        {"Vantorin.WebConfigurator.WebConfiguratorAndFirebaseRemoteConfigHandler", true},
        {"Game.WebConfiguratorRemoteConfigHandler", true},
        {"Vantorin.Initialization.PluginsRemoteConfigHandler", false},
        {"Vantorin.WebConfigurator.WebConfiguratorRemoteConfigHandlerOld", false},
        {"", false},
    };
    Core::SetServices({});
    for (const auto& [handler, enabled] : cases) {
        Core::SetConfig(ConfigTools::LoadConfig(R"({"servicesFacade":{"remoteConfigHandlerTypeName":")" + handler + R"("}})"));
        EXPECT_EQ(WebConfiguratorAttributionAdditionalDataSource().Enabled(), enabled) << handler;
    }
}

TEST_F(WebConfiguratorTest, AttributionDataNamesTheExperimentOrOptionallyTheGroupDiff) {
    struct Case {
        std::string node, diffInfo;
        Pairs data;
    };
    // With an experiment the short id is sent. Without one nothing is sent unless the node allows
    // group diffs, and then it is the diff's own uuid, provided it is not empty.
    const std::vector<Case> cases{
        {"", R"("experimentUuid":"x","experimentDiffShortId":"S","diffUuid":"D")", {{"di", "S"}}},
        {"", R"("experimentUuid":"","experimentDiffShortId":"","diffUuid":"D")", {}},
        {R"("sendGroupDiffToAppsFlyer":true)", R"("experimentUuid":"","experimentDiffShortId":"","diffUuid":"D")", {{"di", "D"}}},
        {R"("sendGroupDiffToAppsFlyer":true)", R"("experimentUuid":"","experimentDiffShortId":"","diffUuid":"")", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.node + " " + c.diffInfo);
        UseConfig(c.node, c.diffInfo);
        StartAsCoreService();
        // Nothing is changed, but a diff now counts as applied. Without this the source would wait
        // for the first application and the task would not be complete.
        service->ApplyConfigDiff(std::nullopt);
        WebConfiguratorAttributionAdditionalDataSource source;
        auto data = source.GetAdditionalDataAsync();
        ASSERT_TRUE(data.IsCompleted());
        EXPECT_EQ(data.Result(), c.data);
    }

    // Without the service: nothing, at once.
    Core::SetServices({});
    ::Engine::Testing::LogCapture log;
    // With no service there is nothing to wait for, so the task is complete and empty from the
    // start.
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
        // No diff has been applied yet, so the task stays open. The application below completes it
        // within the call.
        auto data = source.GetAdditionalDataAsync();
        EXPECT_FALSE(data.IsCompleted());
        service->ApplyConfigDiff(std::string(R"({"diffInfo":{"experimentUuid":"x","experimentDiffShortId":"S1","diffUuid":"D1"}})"));
        ASSERT_TRUE(data.IsCompleted());
        EXPECT_EQ(data.Result(), (Pairs{{"di", "S1"}}));
    }
    {
        // A source that goes away while it waits leaves nothing behind on the service.
        WebConfiguratorService* raw = nullptr;
        {
            // A new service is needed here: the one above already has an applied diff, so a source
            // would not wait on it.
            UseConfig(R"("waitForConsentBeforeDiffDownload":false)", R"("experimentUuid":"exp-old")");
            StartAsCoreService();
            raw = service.get();
            WebConfiguratorAttributionAdditionalDataSource source;
            (void)source.GetAdditionalDataAsync();
        }
        // Raises the applied event after the source is gone. A subscription left on the service
        // would now call into a destroyed object.
        raw->ApplyConfigDiff(std::nullopt);
    }

    // Out of time: the data as it stands, and the next new experiment is refused.
    WriteCache(R"({"cached":"1"})");
    WebConfiguratorAttributionAdditionalDataSource source;
    // Giving up does two things: it returns what is known so far, and it asks the service to
    // refuse the next new experiment, so that the player does not enter one which the attribution
    // data no longer names.
    EXPECT_EQ(source.GetAdditionalDataAfterTimeout(), (Pairs{{"di", "S1"}}));
    Answer(200, R"({"diffInfo":{"experimentUuid":"exp-new","diffUuid":"d2"}})");
    ::Engine::Testing::LogCapture log;
    auto outcome = Download();
    ASSERT_TRUE(Until([&] { return outcome->done; }));
    // The refused diff is replaced by the cached text, as with
    // ScheduleNextExperimentDiffCancellation.
    EXPECT_EQ(outcome->content, R"({"cached":"1"})");
    ASSERT_TRUE(Until([&] { return log.Contains("Diff distribution canceled for experiment 'exp-new' diff 'd2'"); }));
}

}  // namespace
}  // namespace Vantorin::WebConfigurator

namespace Vantorin::WebConfigurator {
namespace {

TEST_F(WebConfiguratorTest, TrackEventsSetsTheExperimentPropertyShortlyAfterTheDiffChanges) {
    UseConfig(R"("waitForConsentBeforeDiffDownload":false)");
    // Core's success below sets off a download. An error keeps its answer from changing the diff
    // that the test applies by hand.
    Answer(500, "down");
    StartAsCoreService();
    ::Engine::Testing::LogCapture log;
    auto behaviour = std::make_unique<Analytics::TrackEventsBehaviour>(std::make_shared<Analytics::AnalyticsWrapper>(nullptr));
    Core::InitializationSucceeded().Raise();
    EXPECT_EQ(log.Count("AnalyticsBehaviour TrackEvent"), 1);
    // No handler is created in this test, yet a load is running after Core's success.
    EXPECT_TRUE(WebConfiguratorRemoteConfigHandler::IsLoadingRemoteConfig());

    service->ApplyConfigDiff(std::string(R"({"diffInfo":{"experimentUuid":"x","diffUuid":"D7"}})"));
    // The property follows with a delay: not after 0.05 seconds, but after 0.15 seconds in all.
    host.StepSeconds(0.05f);
    EXPECT_FALSE(log.Contains("AnalyticsBehaviour SetUserProperty diffUuid: D7"));
    host.StepSeconds(0.1f);
    EXPECT_TRUE(log.Contains("AnalyticsBehaviour SetUserProperty diffUuid: D7"));

    // Gone while it waits: nothing is set.
    service->ApplyConfigDiff(std::string(R"({"diffInfo":{"experimentUuid":"y","diffUuid":"D8"}})"));
    // Destroyed while the delay is still running. The 0.2 seconds that follow are longer than the
    // delay, so a timer left behind would show in the log.
    behaviour.reset();
    host.StepSeconds(0.2f);
    EXPECT_FALSE(log.Contains("AnalyticsBehaviour SetUserProperty diffUuid: D8"));
}

}  // namespace
}  // namespace Vantorin::WebConfigurator


namespace Vantorin::WebConfigurator {
namespace {

// ---- Tester tools ----

TEST_F(WebConfiguratorTest, TesterModeIsOnOnlyForAStoredOneAndSurvivesARestart) {
    // No stored value, 2 and 0 all mean off; only a stored 1 means on.
    for (const std::optional<int> stored : {std::optional<int>(), std::optional<int>(2), std::optional<int>(0)}) {
        Prefs::DeleteKey(TesterModeController::TesterModePrefKey);
        if (stored) Prefs::SetInt(TesterModeController::TesterModePrefKey, *stored);
        // The controller remembers what it read, so a value written straight to the preferences is
        // seen only after the cache is dropped.
        TesterModeController::ResetCache();
        EXPECT_FALSE(TesterModeController::IsTesterModeEnabled()) << stored.value_or(-1);
    }
    UseConfig(R"("waitForConsentBeforeDiffDownload":false)");
    StartAsCoreService();
    RemoteConfigTesterGui gui;
    EXPECT_EQ(gui.Name(), "Web Configurator");
    TesterGUI::RecordingElementFactory factory;
    gui.FillContent(factory);
    // The positions matter: the tests press button 1 to switch the mode and button 2 to download,
    // and read the two status lines at 3 and 4.
    EXPECT_EQ(factory.Lines(), (std::vector<std::string>{"Label: Tester Mode Status: Off", "Button: Toggle Tester Mode",
                                                         "Button: Download remote config", "Label: Download status: : Unknown",
                                                         "Label: Apply status: : Unknown"}));
    const auto button = [&factory](std::size_t at) { return std::dynamic_pointer_cast<::Engine::UI::ButtonElement>(factory.elements.at(at)); };
    button(1)->OnClick();
    // The label that was already built changes its text; the panel is not filled again.
    EXPECT_EQ(factory.Lines()[0], "Label: Tester Mode Status: On");
    EXPECT_EQ(Prefs::GetInt(TesterModeController::TesterModePrefKey), 1);
    // Stands for a restart: saved, read again from storage, and the remembered value dropped.
    ASSERT_TRUE(Prefs::Save().Ok());
    Prefs::Reload();
    TesterModeController::ResetCache();
    EXPECT_TRUE(TesterModeController::IsTesterModeEnabled());
    button(1)->OnClick();
    EXPECT_FALSE(TesterModeController::IsTesterModeEnabled());
}

TEST_F(WebConfiguratorTest, TesterPanelDownloadsOnDemandAndShowsTheResults) {
    UseConfig(R"("waitForConsentBeforeDiffDownload":false)");
    StartAsCoreService();
    TesterGUI::RecordingElementFactory factory;
    auto gui = std::make_unique<RemoteConfigTesterGui>();
    gui->FillContent(factory);
    const auto line = [&factory](std::size_t at) { return factory.Lines().at(at); };
    const auto press = [&factory](std::size_t at) { std::dynamic_pointer_cast<::Engine::UI::ButtonElement>(factory.elements.at(at))->OnClick(); };
    // The brackets hold a time that differs from run to run, so only the start of the text and the
    // closing bracket are compared.
    const auto starts = [](const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0 && text.back() == ')'; };

    // Held at the gate, because the "Downloading..." text could otherwise be gone before it is
    // checked.
    stall = true;
    Answer(200, "{}");
    press(2);
    EXPECT_TRUE(starts(line(3), "Label: Download status: : Downloading... (Started ")) << line(3);
    ASSERT_TRUE(Until([&] { return !Requests().empty(); }));
    gate.Open();
    ASSERT_TRUE(Until([&] { return line(3).find("Success (") != std::string::npos; })) << line(3);
    EXPECT_TRUE(starts(line(3), "Label: Download status: : Success (")) << line(3);
    EXPECT_EQ(line(4), "Label: Apply status: : Unknown");  // a download alone applies nothing

    stall = false;
    Answer(500, "down");
    press(2);
    ASSERT_TRUE(Until([&] { return line(3).find("Failure (") != std::string::npos; })) << line(3);

    // Applied through the service and not through the panel: the line follows the service's
    // events, whoever caused them.
    service->ApplyConfigDiff(std::nullopt);
    EXPECT_TRUE(starts(line(4), "Label: Apply status: : Success (")) << line(4);

    // The panel closed while a download runs: its end touches nothing that is gone.
    Answer(200, "{}");
    press(2);
    gui.reset();
    // Called right after the button, so it joins the panel's download if that is still running.
    // When it is done, the end of the panel's download has passed too, with the panel already
    // gone.
    auto outcome = Download();
    ASSERT_TRUE(Until([&] { return outcome->done; }));
    service->ApplyConfigDiff(std::nullopt);
}

}  // namespace
}  // namespace Vantorin::WebConfigurator


namespace Vantorin::WebConfigurator::Testing {
namespace {

// ---- Remote-configuration test tools ----

using Menu = SecretTestMenu;
using ::Engine::Vector2;
using ::Engine::Input::InputInjection;
using ::Engine::UI::GuiElementKind;
using ::Engine::UI::ImmediateGui;

// Adds the tools for uploads, the hidden menu and the time report to the base fixture, and clears
// the state of the immediate GUI, which is shared by the whole process.
class RemoteConfigTestToolsTest : public WebConfiguratorTest {
protected:
    RemoteConfigTestToolsTest() { ImmediateGui::ResetForTests(); }
    // Runs before the base destructor. The culture is put back because one test switches it for
    // the whole process.
    ~RemoteConfigTestToolsTest() override {
        ::Engine::CultureInfo::SetCurrentCulture(culture);
        ImmediateGui::ResetForTests();
    }

    // The node names a version config for the platform the tests run on.
    void UseConfigWithVersion() {
        // The uuid "vc-1" ends up as the last segment of the upload path.
        UseConfig(R"("waitForConsentBeforeDiffDownload":false,"platformVersionConfigs":[{"applicationId":"","platformName":"Android","versionName":"1.4.0","platformVersionConfigUuid":"vc-1"}])");
    }
    void StartTools() {
        upload = std::make_shared<UploadConfigDiffService>();
        upload->Initialize();
        // Replaces Core's list: these tests run without the configurator service, with Firebase
        // for the switches and the upload service for the sending.
        Core::SetServices({firebase, upload});
    }
    // Writes the file that the upload sends. Its text has to arrive at the server unchanged.
    static void WritePatch(const std::string& text) {
        Utility::FileUtility::WriteTextFile(ConfigTools::LastPatchFilename, text, Utility::TargetDirectory::PersistentDataPath);
    }
    // The server records the requests of all routes in one list, so the uploads are picked out by
    // the start of their path.
    std::vector<Received> RequestsTo(const std::string& prefix) {
        std::vector<Received> found;
        for (const auto& request : Requests())
            if (request.path.starts_with(prefix)) found.push_back(request);
        return found;
    }
    Menu& AddMenu(const std::string& sequence = "BR;BR;BR;BR;BR") {
        auto& menu = host.CreateObject("Menu").AddComponent<Menu>();
        // Set before the first frame, so the menu already finds its sequence when it starts
        // running.
        menu.sequence = sequence;
        host.Step();
        return menu;
    }
    // One finger, or the primary mouse button, dragged through the points, a frame each.
    void Drag(const std::vector<Vector2>& points, bool touch) {
        // Needs at least one point. The first is the press, the rest are moves, and the release
        // happens at the last point. Each step gets its own frame, since input is looked at frame
        // by frame and two moves in one frame could hide a corner.
        for (std::size_t i = 0; i < points.size(); ++i) {
            if (touch)
                i == 0 ? InputInjection::TouchDown(0, points[i]) : InputInjection::TouchMove(0, points[i]);
            else
                i == 0 ? InputInjection::MouseButton(::Engine::Input::PointerButton::Primary, true, points[i])
                       : InputInjection::MouseMove(points[i]);
            host.Step();
        }
        touch ? InputInjection::TouchUp(0, points.back())
              : InputInjection::MouseButton(::Engine::Input::PointerButton::Primary, false, points.back());
        host.Step();
    }

    // Taken when the fixture is built, before a test can switch the culture.
    const ::Engine::CultureInfo& culture = ::Engine::CultureInfo::CurrentCulture();
    std::shared_ptr<UploadConfigDiffService> upload;
    // Points in the corner regions of the 1920 x 1080 screen, origin bottom left.
    const Vector2 tl{100, 1000}, tr{1800, 1000}, bl{100, 100}, br{1800, 100}, middle{960, 540};
};

TEST_F(RemoteConfigTestToolsTest, SendConfigSwitchUploadsTheLastPatchOnceAndTheMenuSwitchCreatesTheMenu) {
    UseConfigWithVersion();
    StartTools();
    WritePatch(R"({"game":{"speed":"5"}})");
    // The server refuses the upload, so the test can show that even a failed one is not repeated.
    uploadStatus = 500;
    ::Engine::Testing::LogCapture log;
    UploadConfig::Initialize();
    EXPECT_TRUE(firebase->fetches.empty());  // waits for Core
    Core::InitializationSucceeded().Raise();
    ASSERT_EQ(firebase->fetches.size(), 1u);
    // Both switches ignore upper and lower case.
    firebase->Answer({{"SEND_CONFIG", "tRuE"}, {"ENABLE_SEND_CONFIG_MENU", "True"}});
    // Marked when the upload is started, not when it succeeds. That is why a failed upload does
    // not come again at the next launch.
    EXPECT_EQ(Prefs::GetString(UploadConfig::ParameterName), "UPLOADED");
    ASSERT_TRUE(Until([&] { return !upload->IsUploading(); }));
    const auto uploads = RequestsTo("/api/v1/test/upload-config-diff/");
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0].method, "POST");
    EXPECT_EQ(uploads[0].path, "/api/v1/test/upload-config-diff/vc-1");
    EXPECT_EQ(uploads[0].contentType, "application/octet-stream");
    EXPECT_EQ(uploads[0].body, R"({"game":{"speed":"5"}})");
    EXPECT_TRUE(log.Contains(::Engine::LogType::Error,
                             "Failure during uploading config from " + server.Url("/api/v1/test/upload-config-diff/vc-1") + ".\nError: "));
    const auto menus = ::Engine::Object::FindAllComponents<Menu>(true);
    ASSERT_EQ(menus.size(), 1u);
    EXPECT_EQ(menus[0]->sceneObject().name(), UploadConfig::SecretMenuObjectName);
    EXPECT_FALSE(menus[0]->IsShown());

    // The next launch: the failed upload is not repeated, and a second menu removes itself.
    ASSERT_TRUE(Prefs::Save().Ok());
    Prefs::Reload();
    UploadConfig::Initialize();
    Core::InitializationSucceeded().Raise();
    // Both switches are on again. The mark stops the upload, and the frames in Settle let the
    // second menu find the first one and remove itself.
    firebase->Answer({{"SEND_CONFIG", "TRUE"}, {"ENABLE_SEND_CONFIG_MENU", "true"}});
    Settle();
    EXPECT_EQ(RequestsTo("/api/v1/test/upload-config-diff/").size(), 1u);
    EXPECT_EQ(::Engine::Object::FindAllComponents<Menu>(true).size(), 1u);

    // Switches that are off do nothing, and neither does a failed fetch.
    Prefs::DeleteKey(UploadConfig::ParameterName);
    UploadConfig::Initialize();
    Core::InitializationSucceeded().Raise();
    firebase->Answer({{"SEND_CONFIG", "yes"}, {"ENABLE_SEND_CONFIG_MENU", "1"}});
    UploadConfig::Initialize();
    Core::InitializationSucceeded().Raise();
    firebase->Fail();
    Settle();
    EXPECT_EQ(RequestsTo("/api/v1/test/upload-config-diff/").size(), 1u);
    EXPECT_FALSE(Prefs::HasKey(UploadConfig::ParameterName));
}

TEST_F(RemoteConfigTestToolsTest, UploadNeedsAVersionConfigAndThePatchFile) {
    StartTools();
    ::Engine::Testing::LogCapture log;
    UseConfig(R"("waitForConsentBeforeDiffDownload":false)");
    // The file is there, so the version config is the one thing lacking, and the warning has to
    // name it.
    WritePatch("{}");
    upload->SendRequestUploadConfigDiff();
    EXPECT_TRUE(log.Contains(::Engine::LogType::Warning, "Version Config Uuid is null or empty. Please check ConfigServiceConfigNode."));
    EXPECT_FALSE(upload->IsUploading());

    // Now the other way round: the uuid is there and the file is not. Neither case may leave the
    // service in its uploading state.
    Utility::FileUtility::DeleteFile(ConfigTools::LastPatchFilename, Utility::TargetDirectory::PersistentDataPath);
    UseConfigWithVersion();
    upload->SendRequestUploadConfigDiff();
    const std::string path = UploadConfigDiffService::GetTargetDiffPath();
    EXPECT_TRUE(path.starts_with(host.dataPath().string())) << path;
    EXPECT_TRUE(path.ends_with("lastPatch.json")) << path;
    EXPECT_TRUE(log.Contains(::Engine::LogType::Warning, "Resource \"" + path + "\" is read as null, please check if file exist."));
    EXPECT_FALSE(upload->IsUploading());

    // With the server gone the upload reports it, and a stopped service forgets its request.
    WritePatch("{}");
    server.Stop();
    upload->SendRequestUploadConfigDiff();
    // True as soon as the request is sent and false once its failure has come in, so the state
    // cannot hang when there is no server.
    EXPECT_TRUE(upload->IsUploading());
    ASSERT_TRUE(Until([&] { return !upload->IsUploading(); }));
    EXPECT_TRUE(log.Contains(::Engine::LogType::Error, "Failure during uploading config from "));
    upload->SendRequestUploadConfigDiff();
    // Stops while the request is open. The state is cleared at once, without waiting for an
    // answer.
    upload->Deinitialize();
    EXPECT_FALSE(upload->IsUploading());
    Settle();
    EXPECT_TRUE(RequestsTo("/api/v1/test/").empty());
}

TEST_F(RemoteConfigTestToolsTest, MenuSequenceSettingIsNormalisedOrRefused) {
    struct Case {
        std::string setting;
        std::vector<std::string> expected;
        std::string error;
    };
    // Each corner has two names, "UL" and "TL" for instance, and case does not matter. A semicolon
    // at the end adds no entry. One unknown code makes the whole sequence invalid, wherever it
    // stands, so no shortened sequence is left that would be easier to enter.
    const std::vector<Case> cases{
        {"ul;dr", {"TL", "BR"}, ""},
        {"TL;TR;", {"TL", "TR"}, ""},
        {"uR;Dl;bl", {"TR", "BL", "BL"}, ""},
        {"TL;XX", {}, "Sequence is invalid. Not possible to unlock screen with this sequence."},
        {"XX;TL", {}, "Sequence is invalid. Not possible to unlock screen with this sequence."},
        {"", {}, "Sequence is empty! You must enter a sequence!"},
        {"nothing", {}, "Sequence is empty! You must enter a sequence!"},
    };
    for (const auto& c : cases) {
        ::Engine::Testing::LogCapture log;
        auto& menu = AddMenu(c.setting);
        EXPECT_EQ(menu.SequenceArray(), c.expected) << c.setting;
        // Exactly one message per bad setting, and none for a good one.
        EXPECT_EQ(log.Count(::Engine::LogType::Error), c.error.empty() ? 0 : 1) << c.setting;
        if (!c.error.empty()) {
            EXPECT_TRUE(log.Contains(::Engine::LogType::Error, c.error)) << c.setting;
        }
        ::Engine::Object::DestroyAtOnce(menu.sceneObject());
    }
}

TEST_F(RemoteConfigTestToolsTest, DraggingThroughTheCornersInOrderOpensAndClosesTheMenu) {
    // A finger on a phone: only the last two codes count, and the same drag closes it again.
    ::Engine::Application::SetPlatform(::Engine::DevicePlatform::Android);
    auto& menu = AddMenu("TL;TR");
    // The points give TL, TL again in the same corner, nothing in the middle, then BL, TL and TR.
    // The last two codes are TL and TR, which is the sequence; what came before does no harm.
    const std::vector<Vector2> drag{tl, tl + Vector2(5, 0), middle, bl, tl, tr};
    // The same way without its last point ends in BL and TL, so the menu stays hidden.
    Drag({tl, tl + Vector2(5, 0), middle, bl, tl}, true);
    EXPECT_FALSE(menu.IsShown());
    Drag(drag, true);
    EXPECT_TRUE(menu.IsShown());
    // The sequence works as a switch: entered once more, it hides the menu.
    Drag(drag, true);
    EXPECT_FALSE(menu.IsShown());
    ::Engine::Object::DestroyAtOnce(menu.sceneObject());

    // The mouse on the desktop: staying in one corner counts it once; leaving and coming back counts it again.
    ::Engine::Application::SetPlatform(::Engine::DevicePlatform::Desktop);
    auto& twice = AddMenu("BR;BR");
    // All four points lie inside the bottom right corner, so they make one BR where two are
    // needed.
    Drag({br, br + Vector2(5, 5), br + Vector2(10, 0), br + Vector2(0, 10)}, false);
    EXPECT_FALSE(twice.IsShown());
    // Passing through the middle leaves the corner, so coming back makes the second BR.
    Drag({br, br + Vector2(5, 5), middle, br}, false);
    EXPECT_TRUE(twice.IsShown());
}

TEST_F(RemoteConfigTestToolsTest, MenuButtonsUploadAndExitAndTheCornersFollowTheScreen) {
    UseConfigWithVersion();
    StartTools();
    WritePatch(R"({"game":{"name":"menu"}})");
    auto& menu = AddMenu();
    // The corners take a fifth of the screen each way: 0.2 × 1920 = 384 and 0.8 × 1080 = 864 at
    // the top left, 0.8 × 1920 = 1536 and 0.2 × 1080 = 216 at the bottom right.
    EXPECT_EQ(menu.TopLeftCorner(), Vector2(384, 864));
    EXPECT_EQ(menu.BottomRightCorner(), Vector2(1536, 216));
    EXPECT_TRUE(ImmediateGui::RecordOf(GuiElementKind::Button).empty());  // nothing is laid out while hidden

    menu.ShowSecretMenu();
    // The buttons are recorded when a frame is drawn, so showing the menu alone would leave the
    // record empty.
    host.Step();
    const auto buttons = ImmediateGui::RecordOf(GuiElementKind::Button);
    ASSERT_EQ(buttons.size(), 2u);
    EXPECT_EQ(buttons[0].text, "Upload Config Diff File");
    // On 1920 x 1080 each button is 0.2 of the width and 0.1 of the height. The first starts at
    // 576 and is 384 wide, so the second follows without a gap at 960.
    EXPECT_EQ(buttons[0].rect, ::Engine::Rect(576, 972, 384, 108));
    EXPECT_EQ(buttons[1].text, "Exit Secret Menu");
    EXPECT_EQ(buttons[1].rect, ::Engine::Rect(960, 972, 384, 108));
    // A click is queued and handled with the next frame, hence the step after it.
    ImmediateGui::QueueClick(buttons[0].rect.center());
    host.Step();
    ASSERT_TRUE(Until([&] { return RequestsTo("/api/v1/test/upload-config-diff/").size() == 1; }));
    EXPECT_EQ(RequestsTo("/api/v1/test/upload-config-diff/")[0].body, R"({"game":{"name":"menu"}})");
    ImmediateGui::QueueClick(buttons[1].rect.center());
    host.Step();
    EXPECT_FALSE(menu.IsShown());
    menu.ShowSecretMenu();
    // Disabling the component hides the menu as well, so it cannot stay open unattended.
    menu.SetEnabled(false);
    EXPECT_FALSE(menu.IsShown());
    menu.SetEnabled(true);

    // A turned screen is measured two frames later, once it has settled.
    ::Engine::Render::Screen::SetOrientation(::Engine::Render::ScreenOrientation::Portrait);
    ::Engine::Render::Screen::SetResolution(1080, 1920);
    host.Step();
    // One frame after the turn the old corners still apply. With the second frame they follow the
    // new size: 0.2 × 1080 = 216 and 0.8 × 1920 = 1536.
    EXPECT_EQ(menu.TopLeftCorner(), Vector2(384, 864));
    host.Step();
    EXPECT_EQ(menu.TopLeftCorner(), Vector2(216, 1536));
    EXPECT_EQ(menu.BottomRightCorner(), Vector2(864, 384));
}

TEST_F(RemoteConfigTestToolsTest, DiffTimeReportSendsTheHeadersTimeOnceDiffInfoChanges) {
    UseConfig(R"("waitForConsentBeforeDiffDownload":false)");
    StartTools();
    // A real request is made, since the handler reads the time from the header of a finished
    // response.
    auto diffRequest = std::make_shared<Web::WebRequest>(server.Url("/api/v1/diff-with-time"));
    diffRequest->Method = "GET";
    diffRequest->Send();
    ASSERT_TRUE(Until([&] { return diffRequest->HasResponse(); }));
    const auto reports = [this] { return RequestsTo("/api/v1/test/upload-time-diff/"); };
    int diff = 0;
    // Each call writes a new uuid, "d-1", then "d-2", so "diffInfo" really changes each time and
    // listeners are called.
    const auto patchDiffInfo = [&diff] { ConfigTools::ApplyPatch(R"({"diffInfo":{"diffUuid":"d-)" + std::to_string(++diff) + R"("}})", true); };

    // Day first with dots: the rebuilt date reads, and the report goes once "diffInfo" changes.
    ::Engine::CultureInfo::SetCurrentCulture(::Engine::CultureInfo::GetCultureInfo("de-DE"));
    ::Engine::Testing::LogCapture log;
    auto handler = std::make_shared<DiffDownloadDurationTestHandler>();
    // Asks Firebase for the switch first. Even with the switch on, the report waits for "diffInfo"
    // to change, because the uuid in its path comes from there.
    handler->TrySendDiffDownloadReport(diffRequest);
    firebase->Answer({{"SEND_TIME_DIFF", "True"}});
    Settle();
    EXPECT_TRUE(reports().empty());
    patchDiffInfo();
    EXPECT_TRUE(handler->IsSendingReport());
    ASSERT_TRUE(Until([&] { return !handler->IsSendingReport(); }));
    ASSERT_EQ(reports().size(), 1u);
    EXPECT_EQ(handler->ModificationTimeStampHeader(), "03/15/2024 10:20:30");
    // The header says 03/15/2024 and is rebuilt as "15.03.2024" before it is read. With 15 as the
    // day, a mix-up of day and month cannot pass unnoticed, as there is no such month.
    EXPECT_EQ(handler->ModificationTimeDate(), ::Engine::DateTime(2024, 3, 15, 10, 20, 30));
    EXPECT_EQ(reports()[0].method, "POST");
    // "d-1" is the uuid set by the first patch, so the report names the diff that has just come in
    // and not the one before.
    EXPECT_EQ(reports()[0].path, "/api/v1/test/upload-time-diff/d-1");
    EXPECT_EQ(reports()[0].contentType, "application/json");
    EXPECT_EQ(reports()[0].body, R"({"modificationTimeStamp":"2024-03-15T10:20:30"})");
    EXPECT_TRUE(log.Contains(R"(Payload {"modificationTimeStamp":"2024-03-15T10:20:30"})"));
    // The second change must find no listener left from the first report.
    patchDiffInfo();  // reported once
    Settle();
    EXPECT_EQ(reports().size(), 1u);

    // Nothing is sent when the switch is off, nor under a culture that reads dates month first, where
    // "15.03.2024" does not read.
    auto switchedOff = std::make_shared<DiffDownloadDurationTestHandler>();
    switchedOff->TrySendDiffDownloadReport(diffRequest);
    firebase->Answer({{"SEND_TIME_DIFF", "false"}});
    // Would set off a report if the switch had been ignored.
    patchDiffInfo();
    ::Engine::CultureInfo::SetCurrentCulture(::Engine::CultureInfo::GetCultureInfo("en-US"));
    auto monthFirst = std::make_shared<DiffDownloadDurationTestHandler>();
    // Goes past the switch, so the date that cannot be read is the one reason why nothing is sent.
    // The header text is still kept, as the check below shows.
    monthFirst->SendDiffDownloadReport(diffRequest);
    patchDiffInfo();
    Settle();
    EXPECT_EQ(monthFirst->ModificationTimeStampHeader(), "03/15/2024 10:20:30");
    EXPECT_FALSE(monthFirst->IsSendingReport());
    // Still the one report from the first part: neither of the two later handlers has added to it.
    EXPECT_EQ(reports().size(), 1u);
}

}  // namespace
}  // namespace Vantorin::WebConfigurator::Testing
