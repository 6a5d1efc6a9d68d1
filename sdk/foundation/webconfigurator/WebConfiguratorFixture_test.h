// For tests: a device on the fake clock with the web configurator's remote service on 127.0.0.1.
#pragma once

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
    // One pair for each fetch still waiting; IsFetching is true while the list is not empty.
    std::vector<std::pair<Firebase::RemoteConfigSuccessCallback, Firebase::RemoteConfigFailCallback>> fetches;
    ::Engine::Event<const Values&, const std::vector<std::string>&> updated;

    void FetchRemoteConfig(Firebase::RemoteConfigSuccessCallback success,
                           Firebase::RemoteConfigFailCallback fail) override {
        fetches.emplace_back(std::move(success), std::move(fail));
    }
    // Answers the newest fetch and drops older ones unanswered. At least one fetch must be
    // waiting, since back() needs an element. The pair is copied and the list cleared before the
    // call, so a fetch started inside the callback stays in the list for the next answer.
    void Answer(const Values& values) {
        auto fetch = fetches.back();
        fetches.clear();
        fetch.first(values);
    }
    // Works like Answer, with the same need for a waiting fetch, but calls the fail callback.
    void Fail() {
        auto fetch = fetches.back();
        fetches.clear();
        fetch.second();
    }
    // Values passed to Answer must hold the diff under this key for the Firebase handler to find
    // it.
    std::string GetCoreDiffKey() const override { return "CORE_CONFIG_DIFF"; }
    ::Engine::Event<const Values&, const std::vector<std::string>&>& RemoteConfigUpdated() override { return updated; }
    ::Engine::Event<>& FirebaseRemoteConfigInitializedSuccessful() override { return unused_; }
    ::Engine::Event<const Values&>& RemoteConfigLoadingSucceeded() override { return unusedValues_; }
    ::Engine::Event<>& RemoteConfigLoadingFailed() override { return unused_; }
    bool IsRemoteConfigInitialized() const override { return true; }
    bool IsRemoteConfigLoaded() const override { return false; }
    bool IsFetching() const override { return !fetches.empty(); }
    const Values& RemoteConfig() const override { return none_; }
    // Adds nothing to the list, so a test cannot answer this overload; only the one with callbacks
    // is held back.
    void FetchRemoteConfig() override {}
    ::Engine::Task<std::shared_ptr<const Values>> FetchRemoteConfigAsync() override {
        // The task is complete at once and carries a null pointer, not an empty set of values.
        return ::Engine::Tasks::FromResult(std::shared_ptr<const Values>());
    }
    bool IsInitialized() const override { return true; }
    void Initialize() override {}
    void Deinitialize() override {}

private:
    ::Engine::Event<> unused_;
    ::Engine::Event<const Values&> unusedValues_;
    Values none_;
};

// Holds copies of the request's parts, because the server's request object does not outlive its
// handler.
struct Received {
    std::string method;
    std::string path;
    std::string contentType;
    std::string body;
};

// The done flag tells a download that has not answered yet from one that answered with a failure,
// since success is false in both.
struct Outcome {
    bool done = false;
    bool success = false;
    std::string content;
};

// A device on the fake clock with the remote service on 127.0.0.1. The server answers `answerStatus`
// and `answerBody` to diff requests and records every request.
class WebConfiguratorTest : public ::testing::Test {
protected:
    // Runs before each test, as the test framework builds a new fixture object every time. All
    // routes are in place before the server starts, and state that outlives a fixture is reset
    // before the test body uses it.
    WebConfiguratorTest() {
        RegisterFoundationTypes();
        auto diff = [this](const httplib::Request& req, httplib::Response& res) {
            // Recorded before the gate, so a test can see that the request arrived while its
            // answer is still held back.
            Record(req);
            // Waits without holding the mutex; otherwise Requests and Answer would block the
            // test's thread until the gate opened.
            if (stall_) gate_.Wait();
            // The answer is read after the wait, so an Answer call made during a stall still
            // decides what this request gets.
            std::lock_guard lock(mutex_);
            res.status = answerStatus_;
            res.set_content(answerBody_, "application/json");
        };
        server_.server().Post("/api/v1/runtime/get-diff", diff);
        server_.server().Post("/api/v1/runtime/get-diff-by-name", diff);
        server_.server().Get(R"(/api/v1/runtime/cancel-diff-distribution/.*)",
                             [this](const httplib::Request& req, httplib::Response& res) {
                                 Record(req);
                                 res.status = cancelStatus_;
                             });
        // One pattern serves both upload kinds: upload-config-diff and upload-time-diff, each
        // followed by any tail.
        server_.server().Post(R"(/api/v1/test/upload-(config|time)-diff/.*)",
                              [this](const httplib::Request& req, httplib::Response& res) {
                                  Record(req);
                                  res.status = uploadStatus_;
                              });
        server_.server().Get("/api/v1/diff-with-time", [this](const httplib::Request& req, httplib::Response& res) {
            Record(req);
            // The time is a fixed text, so what a test reads from it does not depend on the real
            // clock.
            res.set_header("ModificationTimeStamp", "03/15/2024 10:20:30");
            res.set_content("{}", "application/json");
        });
        server_.Start();
        Core::ResetForTests();
        TesterModeController::ResetCache();
        WebConfiguratorRemoteConfigHandler::ResetForTests();
        WebConfiguratorAndFirebaseRemoteConfigHandler::ResetForTests();
        Platform::ResetForTests();
        SystemLocaleProvider::ResetForTests();
        ::Engine::Application::SetVersion("1.4.0");
        Vantorin::Engine::Application::CacheRuntimeValues();
    }
    ~WebConfiguratorTest() override {
        // The service goes first, before the Core and config state it was started with is reset.
        service_.reset();
        Core::ResetForTests();
        ConfigTools::ResetConfigCache();
        TesterModeController::ResetCache();
        WebConfiguratorRemoteConfigHandler::ResetForTests();
        WebConfiguratorAndFirebaseRemoteConfigHandler::ResetForTests();
        Platform::ResetForTests();
        SystemLocaleProvider::ResetForTests();
        // A handler may still be held at the gate, and stopping the server could wait for it, so
        // the gate opens first.
        gate_.Open();
        // Stopped here and not left to the member's destructor: the handlers use the mutex, the
        // answers and the gate, which are declared after the server and so are destroyed before
        // it.
        server_.Stop();
    }

    // Called on the server's threads while the test's thread may be reading, hence the lock. A
    // request without a Content-Type is recorded with an empty one.
    void Record(const httplib::Request& req) {
        std::lock_guard lock(mutex_);
        received_.push_back({req.method, req.path, req.get_header_value("Content-Type"), req.body});
    }
    // Returns a copy, so the test can go through it while more requests arrive.
    std::vector<Received> Requests() {
        std::lock_guard lock(mutex_);
        return received_;
    }
    // Status and body change under one lock, so a handler cannot send the new status with the old
    // body.
    void Answer(int status, std::string body) {
        std::lock_guard lock(mutex_);
        answerStatus_ = status;
        answerBody_ = std::move(body);
    }

    // The configuration with the node's members given (a JSON object's inside), pointed at the server.
    void UseConfig(const std::string& nodeMembers = "",
                   const std::string& diffInfo =
                       R"("experimentUuid":"","experimentDiffShortId":"","diffUuid":"","groupName":"")") {
        const std::string base = server_.Url("/api/v1/");
        std::string node = nodeMembers;
        // Unless the caller names webRequestConfiguration, a block with the local server's address
        // is put in front. For example, "useCustomVersionName":true becomes the address block, a
        // comma and that member, while empty members give the block alone. A caller who supplies
        // the block must set the address too.
        if (node.find("webRequestConfiguration") == std::string::npos)
            node = R"("webRequestConfiguration":{"requestUrl":")" + base + R"("})" + (node.empty() ? "" : "," + node);
        // The game section gives tests plain values for a diff to change.
        const std::string text = R"({"ConfigServiceConfigNode":{)" + node + R"(},"diffInfo":{)" + diffInfo +
                                 R"(},"game":{"speed":"1","name":"van"}})";
        Core::SetConfig(ConfigTools::LoadConfig(text));
    }
    // The other services are handed to Core before the web configurator is created and
    // initialized. The web configurator itself is not in that list, so code that looks it up
    // through Core needs StartAsCoreService.
    void Start(bool withConsent = true, bool withFirebase = false) {
        std::vector<std::shared_ptr<ICoreService>> services;
        if (withConsent) services.push_back(consent_);
        if (withFirebase) services.push_back(firebase_);
        Core::SetServices(services);
        service_ = std::make_shared<WebConfiguratorService>();
        service_->Initialize();
    }
    // The service as Core's own, for the handlers that look it up.
    void StartAsCoreService(bool withFirebase = false) {
        // Starts without the consent service. The second SetServices call is needed because the
        // web configurator does not exist until Start has returned.
        Start(false, withFirebase);
        std::vector<std::shared_ptr<ICoreService>> services{service_};
        if (withFirebase) services.push_back(firebase_);
        Core::SetServices(services);
    }
    static void WriteCache(const std::string& diff) {
        Utility::FileUtility::WriteTextFile(ConfigDiffCache::DiffCacheFilePath, diff,
                                            Utility::TargetDirectory::PersistentDataPath);
    }
    std::shared_ptr<Outcome> Download() {
        // The callback shares ownership, so an answer that comes after the test has let go of the
        // outcome still writes to live memory.
        auto outcome = std::make_shared<Outcome>();
        service_->DownloadConfigDiff([outcome](bool success, std::string content) {
            outcome->done = true;
            outcome->success = success;
            outcome->content = std::move(content);
        });
        return outcome;
    }
    // Frames until the condition holds; the wait is for the network thread.
    bool Until(const std::function<bool()>& condition) {
        // Gives up after 3000 frames, at least three real seconds when the condition stays false.
        // The condition runs several times per frame and once more at the end, so it should only
        // look and not change anything.
        for (int i = 0; i < 3000 && !condition(); ++i) {
            host_.Step();
            if (!condition()) std::this_thread::sleep_for(1ms);
        }
        return condition();
    }
    // A few frames with time for a request that should not exist to arrive.
    void Settle() {
        // Twenty frames with a millisecond's sleep each: the frames move the fake clock, the
        // sleeps give the network threads real time.
        for (int i = 0; i < 20; ++i) {
            host_.Step();
            std::this_thread::sleep_for(1ms);
        }
    }
    std::string ConfigValue(const std::string& path) { return ValueOf(Core::Config()->GetProperty(path)); }
    static std::optional<std::string> CacheFile() {
        return Utility::FileUtility::ReadTextFile(ConfigDiffCache::DiffCacheFilePath,
                                                  Utility::TargetDirectory::PersistentDataPath);
    }

    ::Engine::Testing::TestHost host_;
    ::Engine::Testing::LocalHttpServer server_;
    // Guards the received requests and the diff answer's status and body, which the test and the
    // server's threads share.
    std::mutex mutex_;
    std::vector<Received> received_;
    int answerStatus_ = 200;
    std::string answerBody_ = "{}";
    int cancelStatus_ = 200;
    // Atomic because the upload handler reads it without taking the mutex.
    std::atomic<int> uploadStatus_{200};
    // While true, each diff request waits at the gate after being recorded.
    std::atomic<bool> stall_{false};
    ::Engine::Testing::HandlerGate gate_;
    std::shared_ptr<FakeConsentService> consent_ = std::make_shared<FakeConsentService>();
    std::shared_ptr<FakeFirebaseRemoteConfig> firebase_ = std::make_shared<FakeFirebaseRemoteConfig>();
    // Null until Start or StartAsCoreService runs, so Download must come after one of them.
    std::shared_ptr<WebConfiguratorService> service_;
};

}  // namespace Vantorin::WebConfigurator
