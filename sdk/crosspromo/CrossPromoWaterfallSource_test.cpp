// The queue source and the more-games source against a local queue service on the fake clock: the
// consent gate, query bodies, the offline cache, answer conversion, selector data and more games.
#include "platform/core/Application.h"
#include "platform/core/SystemInfo.h"
#include "platform/core/Time.h"
#include "platform/render/Screen.h"
#include "platform/runtime/RegionInfo.h"
#include "platform/testing/LocalHttpServer.h"
#include "platform/testing/LogCapture.h"
#include "platform/testing/TestHost.h"
#include "platform/android/AndroidBridge.h"
#include "sdk/crosspromo/CrossPromoService.h"
#include "sdk/crosspromo/CrossPromoTypes.h"
#include "sdk/crosspromo/CrossPromoWaterfallSource.h"
#include "sdk/crosspromo/HttpClient.h"
#include "sdk/crosspromo/NetworkHandler.h"
#include "sdk/foundation/config/Config.h"
#include "sdk/foundation/core/Core.h"
#include "sdk/foundation/assets/AssetsService.h"
#include "sdk/foundation/core/EngineApplication.h"
#include "sdk/foundation/core/EngineBehaviourHostService.h"
#include "sdk/foundation/core/Exceptions.h"
#include "sdk/foundation/threading/ThreadUtility.h"
#include "sdk/foundation/utility/FileUtility.h"
#include "sdk/foundation/json/JsonParser.h"
#include "sdk/foundation/metadata/SystemLocaleProvider.h"
#include "sdk/privacy/IAdvertisingIdService.h"
#include "sdk/privacy/ScriptedConsentService.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

namespace CrossPromoWaterfallSourceTests {

using namespace Vantorin::CrossPromo;
using namespace Vantorin::CrossPromo::WaterfallSource;
using Engine::LogType;
using Engine::Testing::LogCapture;
using Vantorin::Privacy::Consent;
using Vantorin::Privacy::ConsentStatus;
using Vantorin::Privacy::ConsentType;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using namespace std::chrono_literals;

// Expected as idfa and gaid in the queries sent while no advertising id may go out.
constexpr const char* Zero = "00000000-0000-0000-0000-000000000000";

// Binary mode keeps the bytes as they are, so a cache file can be compared exactly with the answer
// that was sent. A file that cannot be opened gives an empty string, not a failure.
std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The path starts at the source root given by the build, so it does not depend on the working
// directory.
std::string Fixture(const std::string& name) {
    return ReadFile(std::filesystem::path(TOLLMERE_SOURCE_DIR) / "sdk/crosspromo/testdata" / name);
}

// ---- doubles ----

// The queue service: records POST bodies by path and answers each path as scripted (204 when not).
class QueueServer {
public:
    // Both routes are registered before the server starts. The handlers can run on server threads
    // while a test reads on its own, which is why the maps are used under the mutex.
    QueueServer() {
        server.server().Post(R"(/api/runtime/.*)",
                             [this](const httplib::Request& request, httplib::Response& response) {
                                 std::lock_guard lock(mutex_);
                                 // The body is recorded before the answer is looked up, so a
                                 // request that ends in 204 still counts.
                                 bodies_[request.path].push_back(request.body);
                                 const auto answer = answers_.find(request.path);
                                 if (answer == answers_.end()) {
                                     response.status = 204;
                                     return;
                                 }
                                 response.status = 200;
                                 response.set_content(answer->second, "application/json");
                             });
        server.server().Get(R"(/files/.*)", [](const httplib::Request&, httplib::Response& response) {
            // Any path below /files/ gets the same short body; tests depend on a download
            // succeeding, not on its content.
            response.set_content("creative", "application/octet-stream");
        });
        server.Start();
    }
    // Replaces an earlier answer for the same path and applies from the next request on.
    void Answer(const std::string& path, std::string text) {
        std::lock_guard lock(mutex_);
        answers_[path] = std::move(text);
    }
    std::vector<std::string> Bodies(const std::string& path) {
        std::lock_guard lock(mutex_);
        // Returns a copy, so the caller can go through it while requests arrive. A path that was
        // not asked yet gives an empty list.
        return bodies_[path];
    }
    // The queue names asked, in arrival order.
    std::vector<std::string> QueueNames() {
        std::vector<std::string> names;
        for (const auto& body : Bodies("/api/runtime/queue")) {
            // 13 is the length of "queueName":" with its quotes and colon, so start points at the
            // first character of the name. This relies on the body being written without spaces:
            // "queueName":"offline" gives offline.
            const auto start = body.find("\"queueName\":\"") + 13;
            names.push_back(body.substr(start, body.find('"', start) - start));
        }
        return names;
    }

    // Public because tests build their configured addresses from its Url.
    Engine::Testing::LocalHttpServer server;

private:
    std::mutex mutex_;
    std::map<std::string, std::vector<std::string>> bodies_;
    std::map<std::string, std::string> answers_;
};

// Hands out an already completed task holding the scripted answer, so a test must fill in answer
// before it starts the source.
class ScriptedAdvertisingIdService : public Vantorin::AdvertisingId::IAdvertisingIdService {
public:
    bool IsInitialized() const override { return true; }
    void Initialize() override {}
    void Deinitialize() override {}
    Engine::Event<ConsentStatus>& ConsentStatusChanged() override { return changed; }
    Engine::Task<Vantorin::AdvertisingId::AdvertisingIdInfo> GetAdvertisingIdInfoAsync() override {
        return Engine::Tasks::FromResult(answer);
    }
    ConsentStatus GetCachedConsentStatus() const override { return ConsentStatus::Unknown; }

    Vantorin::AdvertisingId::AdvertisingIdInfo answer;
    Engine::Event<ConsentStatus> changed;
};

// Keeps what the source hands each unit.
class RecordingUnitController : public IAdUnitController {
public:
    bool IsAvailable() const override { return true; }
    void Initialize() override {}
    void Deinitialize() override {}
    std::shared_ptr<IAd> GetAdForPlacement(const std::string&) override { return nullptr; }
    // Each delivery is added as a list of its own: the size of received counts deliveries and its
    // last element is the newest one.
    void SetWaterfallsData(const std::vector<WaterfallEntry>& entries) override { received.push_back(entries); }
    bool IsAdAvailableForPlacement(const std::string&) override { return false; }
    void AdvanceQueue(const std::string&) override {}

    std::vector<std::vector<WaterfallEntry>> received;
};

class RecordingMoreGamesController : public MoreGamesController {
public:
    // Keeps one pair per delivery, the page address and the games by key, so tests can tell a
    // repeated delivery from a single one.
    void SetMoreGamesData(const std::string& url,
                          const std::map<std::string, std::shared_ptr<IAdInfo>>& infos) override {
        calls.emplace_back(url, infos);
    }
    std::vector<std::pair<std::string, std::map<std::string, std::shared_ptr<IAdInfo>>>> calls;
};

// ---- fixture ----

class WaterfallSourceRun : public ::testing::Test {
protected:
    // The members are built before this body runs, so the host and the local server already exist
    // when the configuration below asks for the server's address. Static state is cleared first,
    // and only then are services and configuration put in place.
    WaterfallSourceRun() {
        RegisterCrossPromoTypes();
        // The SDK's file paths follow this test's persistent folder.
        Vantorin::Engine::Application::CacheRuntimeValues();
        Vantorin::Core::ResetForTests();
        // Remembered answers outlive a single source, so they are dropped here and again in the
        // destructor; otherwise one test's answer could serve the next.
        CrossPromoWaterfallSource::ForgetCachedResponsesForTests();
        NetworkHandler::SetOffline(false);
        // The client is shared by the whole process, so the destructor sets the time-out back to
        // 30.
        NetworkHandler::Client().timeoutSeconds = 2;
        // The identifier, system, model, resolution and region set here appear literally in the
        // query body that TheQueryNamesThisDeviceAndItsStore expects; change them in both places.
        Engine::Application::SetIdentifier("com.vantorin.tollmere");
        Engine::Application::SetPlatform(Engine::DevicePlatform::Android);
        Engine::SystemInfo::SetOperatingSystem("Android OS 14 / API-34");
        Engine::SystemInfo::SetDeviceModel("Pixel 8");
        Engine::Render::Screen::SetResolution(1920, 1080);
        Vantorin::SystemLocaleProvider::SetRegionInfo(Engine::RegionInfo::GetRegionInfo("DE"));
        hostService_->Initialize();
        // Consent starts as unknown, which holds back queues other than "offline". Tests that want
        // the default queue asked at once put another record here before calling Start.
        consent_->records = {Consent(ConsentType::AdvertisingIdentifier, ConsentStatus::Unknown)};
        UseServices(true);
        UseConfiguration("");
        // Every unit gets a controller here, which is what lets Last dereference its entry without
        // a null check.
        for (AdUnit unit :
             {AdUnit::EmbeddedSquare, AdUnit::Banner, AdUnit::Interstitial, AdUnit::Rewarded, AdUnit::InteractiveIcon})
            controllers_[unit] = std::make_shared<RecordingUnitController>();
    }
    ~WaterfallSourceRun() override {
        // The source is stopped first, then running exchanges are allowed to end, and only after
        // that are the services and shared settings it used taken away. A test that fails before
        // Start leaves source_ null.
        if (source_) source_->Deinitialize();
        Settle();
        NetworkHandler::Client().timeoutSeconds = 30;
        NetworkHandler::SetOffline(false);
        CrossPromoWaterfallSource::ForgetCachedResponsesForTests();
        if (hostService_->IsInitialized()) hostService_->Deinitialize();
        Vantorin::Core::ResetForTests();
        Vantorin::SystemLocaleProvider::ResetForTests();
        Engine::Render::Screen::Reset();
    }

    // Without consent the advertising id service is left out as well; a test that needs that mix
    // sets the services itself.
    void UseServices(bool withConsent) {
        if (withConsent)
            Vantorin::Core::SetServices({hostService_, consent_, advertisingIdService_, crossPromoService_});
        else
            Vantorin::Core::SetServices({hostService_, crossPromoService_});
    }
    // Members added to the source's node, which points at the local server.
    void UseConfiguration(const std::string& extraMembers) {
        UseConfigurationFor(server_.server.Url(""), extraMembers);
    }
    void UseConfigurationFor(const std::string& url, const std::string& extraMembers) {
        // The text is joined by hand, so extraMembers must be plain members without braces or a
        // leading comma: "queryForMoreGames": true is appended after one comma. The url goes in
        // unescaped.
        const std::string json =
            R"({"CrossPromoWaterfallSourceConfigNode": {"useProductionServer": false, "customServerUrl": ")" + url +
            R"(", "bannerHtmlContainer": "https://assets.example/container.html")" +
            (extraMembers.empty() ? "" : ", " + extraMembers) + "}}";
        // Replaces the whole configuration, so members from an earlier call do not carry over.
        Vantorin::Core::SetConfig(
            std::make_shared<Vantorin::Config>(*Vantorin::JsonParser::ParseJsonToPropertyTree(json)));
    }
    void Start() {
        source_ = std::make_shared<CrossPromoWaterfallSource>();
        // The callback owns a copy of the map and so does not refer to the fixture; the
        // controllers themselves are shared, so deliveries still reach the ones the tests look at.
        // A unit without a controller gives null.
        auto lookup = controllers_;
        source_->Initialize([lookup](AdUnit unit) -> std::shared_ptr<IAdUnitController> {
            const auto found = lookup.find(unit);
            return found == lookup.end() ? nullptr : found->second;
        });
    }
    void SetConsent(ConsentStatus status) {
        // The record is changed before the event is raised, so a listener that reads the consent
        // inside its handler finds the new status. The event is raised even when the status is the
        // same as before.
        consent_->records = {Consent(ConsentType::AdvertisingIdentifier, status)};
        consent_->changed.Raise(ConsentType::AdvertisingIdentifier);
    }
    // Frames until `condition` holds; the clock stands still while an exchange is on the wire.
    bool WaitFor(const std::function<bool()>& condition, double seconds = 5.0) {
        // The limit is in fake seconds. With a request running, frames have zero length and the
        // thread sleeps in real time, so a slow exchange cannot trip a time-out on the fake clock.
        // With none running, each turn moves the clock by 1/60 second, so the default five seconds
        // take about 300 frames.
        const double end = Engine::Time::realtimeSinceStartup() + seconds;
        // Bounds the wait when an exchange does not end: the clock then stands still, and 200000
        // sleeps of 200 microseconds come to at least 40 real seconds.
        for (int guard = 0; guard < 200000; ++guard) {
            if (condition()) return true;
            if (HttpClient::ActiveRequests() > 0) {
                host_.Step(1, 0.0f);
                std::this_thread::sleep_for(200us);
                continue;
            }
            // The condition gets one last look when time is up, so a change in the final frame
            // still counts.
            if (Engine::Time::realtimeSinceStartup() >= end) return condition();
            host_.Step(1, 1.0f / 60.0f);
        }
        return condition();
    }
    void Settle() {
        // Returns at once when nothing is on the wire, so it does not wait for a request that
        // would start later. The half second is not used up while an exchange runs.
        WaitFor([] { return HttpClient::ActiveRequests() == 0; }, 0.5);
    }
    std::vector<WaterfallEntry> Last(AdUnit unit) {
        const auto& received = controllers_[unit]->received;
        // Nothing delivered gives an empty list, the same as an empty delivery; tests that must
        // tell them apart look at received.
        return received.empty() ? std::vector<WaterfallEntry>{} : received.back();
    }
    std::filesystem::path CacheFile(const std::string& queue) const {
        // The file name comes from the source's own function, so the tests follow a change in
        // naming.
        return host_.dataPath() / CrossPromoWaterfallSource::CacheFileName(queue);
    }

    // Declared first, so the host is built before the other members and destroyed after them.
    Engine::Testing::TestHost host_;
    QueueServer server_;
    std::shared_ptr<Vantorin::Engine::EngineBehaviourHostService> hostService_ =
        std::make_shared<Vantorin::Engine::EngineBehaviourHostService>();
    std::shared_ptr<Vantorin::Privacy::Testing::ScriptedConsentService> consent_ =
        std::make_shared<Vantorin::Privacy::Testing::ScriptedConsentService>();
    std::shared_ptr<ScriptedAdvertisingIdService> advertisingIdService_ =
        std::make_shared<ScriptedAdvertisingIdService>();
    std::shared_ptr<CrossPromoService> crossPromoService_ = std::make_shared<CrossPromoService>();
    std::map<AdUnit, std::shared_ptr<RecordingUnitController>> controllers_;
    std::shared_ptr<CrossPromoWaterfallSource> source_;
};

// ---- consent gate ----

TEST_F(WaterfallSourceRun, QueuesOtherThanOfflineWaitForTheAdvertisingIdentifierConsent) {
    LogCapture log;
    Start();
    source_->PrepareQueueByName("a", false);
    // The repeated call must change nothing: the deferral is logged once and "a" is asked once
    // after the consent is settled.
    source_->PrepareQueueByName("a", false);
    source_->PrepareQueueByName("offline", true);
    ASSERT_TRUE(WaitFor([&] { return server_.QueueNames().size() == 1; }));
    // "offline" does not wait for consent. The source asks for "default" by itself at Start, and
    // that one is parked along with "a".
    EXPECT_THAT(server_.QueueNames(), ElementsAre("offline"));
    EXPECT_EQ(
        log.Count("[CPWaterfallSource] Deferring queue a request until advertising identifier consent is resolved."),
        1);

    // A refusal settles the question as well as a grant does: the parked queues go out, only
    // without an id. The expected three are "offline", "a" and "default".
    SetConsent(ConsentStatus::Denied);
    ASSERT_TRUE(WaitFor([&] { return server_.QueueNames().size() == 3; }));
    const auto names = server_.QueueNames();
    // "offline" is known to be first; the order of the two released queues is left open.
    EXPECT_THAT(std::vector<std::string>(names.begin() + 1, names.end()),
                ::testing::UnorderedElementsAre("a", "default"));
    // This covers the "offline" query too, which was sent while the consent was still unknown.
    for (const auto& body : server_.Bodies("/api/runtime/queue")) {
        EXPECT_THAT(body, HasSubstr(std::string("\"idfa\":\"") + Zero + "\",\"idfv\":\"\",\"gaid\":\"" + Zero + "\""));
    }
    // Same status, raised again: the source has to notice that nothing changed.
    SetConsent(ConsentStatus::Denied);
    EXPECT_TRUE(log.Contains("[CPWaterfallSource] consent status not actually changed"));
}

TEST_F(WaterfallSourceRun, TheAdvertisingIdGoesOutOnceKnownAndAFailedFetchRunsNoCycle) {
    struct Case {
        const char* name;
        bool withConsentService;
        bool withCrossPromoService;
        const char* line;
        std::size_t requests;
        const char* idfa;
    };
    const Case cases[] = {
        {"granted", true, true, "[CPWaterfallSource] Processing consent status change, new status is Granted.", 1,
         "0123-id"},
        {"no consent service", false, true,
         "[CPWaterfallSource] Consent Service implementation is not available in project. App might be liable for "
         "using IDFA w/o consent.",
         1, "0123-id"},
        {"failed id fetch", false, false, "[CPWaterfallSource] Error fetching Advertising Identifier. ", 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own server, so its request count starts at zero.
        QueueServer fresh;
        UseConfigurationFor(fresh.server.Url(""), "");
        advertisingIdService_->answer.IsSupported = true;
        advertisingIdService_->answer.Id = "0123-id";
        consent_->records = {Consent(ConsentType::AdvertisingIdentifier, ConsentStatus::Granted)};
        // The cases differ in their services: the first has all four, the second lacks consent,
        // and the third has the host alone and so no source for an id.
        if (c.withCrossPromoService)
            UseServices(c.withConsentService);
        else
            Vantorin::Core::SetServices({hostService_});
        // Replaces the set just made by UseServices(false), which would have left out the
        // advertising id service this case needs.
        if (!c.withConsentService && c.withCrossPromoService)
            Vantorin::Core::SetServices({hostService_, advertisingIdService_, crossPromoService_});
        LogCapture log;
        Start();
        // With zero expected requests the condition cannot become true, so the full two fake
        // seconds pass and an unwanted request has time to show up.
        WaitFor([&] { return fresh.QueueNames().size() >= c.requests && c.requests > 0; }, 2.0);
        EXPECT_TRUE(log.Contains(c.line));
        ASSERT_EQ(fresh.QueueNames().size(), c.requests);
        if (c.requests > 0) {
            EXPECT_THAT(fresh.Bodies("/api/runtime/queue")[0], HasSubstr(std::string("\"idfa\":\"") + c.idfa + "\""));
        }
        // The source must be stopped and its exchanges ended before fresh goes out of scope with
        // this pass.
        source_->Deinitialize();
        Settle();
    }
}

TEST_F(WaterfallSourceRun, AfterANewStartOnlyTheNewSourceHearsConsentChanges) {
    Start();
    // The old source is kept alive on purpose, so a single log line shows that Deinitialize ended
    // its listening, not its destruction.
    const auto old = source_;
    old->Deinitialize();
    Start();
    {
        // Capturing starts after both sources were started, so only lines caused by the consent
        // change are counted.
        LogCapture log;
        SetConsent(ConsentStatus::Denied);
        ASSERT_TRUE(WaitFor([&] { return server_.QueueNames().size() == 1; }));
        EXPECT_EQ(log.Count("[CPWaterfallSource] Processing consent status change, new status is Denied."), 1);
    }
    EXPECT_THAT(server_.QueueNames(), ElementsAre("default"));
}

TEST_F(WaterfallSourceRun, WithEveryUnitSwitchedOffNothingIsAsked) {
    // All five units are named because each is on by default; queryForMoreGames is off by default.
    UseConfiguration(
        R"("queryForBanners": false, "queryForEmbeddedSquare": false, "queryForInterstitials": false, "queryForRewarded": false,
                        "queryForInteractiveIcons": false)");
    // Consent is already settled, so the gate cannot be the reason that no request goes out.
    consent_->records = {Consent(ConsentType::AdvertisingIdentifier, ConsentStatus::Denied)};
    LogCapture log;
    Start();
    source_->PrepareQueueByName("a", false);
    source_->PrepareQueueByName("offline", true);
    auto selector = source_->GetPatternSelectorDataAsync(AdUnit::Interstitial, "default", {}, std::nullopt);
    // The selector task ends at once with null and does not wait for an answer that cannot come.
    EXPECT_TRUE(selector.IsCompleted());
    EXPECT_EQ(selector.Result(), nullptr);
    Settle();
    EXPECT_THAT(server_.QueueNames(), IsEmpty());
    // The start and both prepare calls meet the same condition, yet it is logged once.
    EXPECT_EQ(log.Count("[CPWaterfallSource] No ad units are supported. Please check the configuration."), 1);
}

// ---- query body ----

TEST_F(WaterfallSourceRun, TheQueryNamesThisDeviceAndItsStore) {
    struct Case {
        const char* name;
        const char* installer;
        bool debugEmulation;
        int emulated;
        const char* osTypeAndTargets;
    };
    // Emulation is switched on in every case, but only the debug build obeys it. The Amazon case
    // shows this: store number 0 would mean "android", and the query still says "amazon" from the
    // installer.
    const Case cases[] = {
        {"google play", "com.android.vending", false, 0,
         R"("osType":"android","osVersion")"
         R"(:"Android OS 14 / API-34","deviceMemory":0,"userAgent":"","supportedClickTargets":["android","web"])"},
        {"amazon", "com.amazon.venezia", false, 0,
         R"("osType":"amazon","osVersion":"Android OS 14 / API-34","deviceMemory":0,"userAgent":"","supportedClickTargets":["android","amazon","web"])"},
        {"debug emulating samsung", "com.android.vending", true, 2,
         R"("osType":"samsung","osVersion":"Android OS 14 / API-34","deviceMemory":0,"userAgent":"","supportedClickTargets":["android","samsung","web"])"},
    };
    consent_->records = {Consent(ConsentType::AdvertisingIdentifier, ConsentStatus::Denied)};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QueueServer fresh;
        UseConfigurationFor(
            fresh.server.Url(""),
            std::string(R"("emulateTargetStore": true, "emulatedTargetStore": )") + std::to_string(c.emulated));
        Engine::Application::SetInstallerName(c.installer);
        Engine::Application::SetDebugBuild(c.debugEmulation);
        Start();
        ASSERT_TRUE(WaitFor([&] { return fresh.QueueNames().size() == 1; }));
        // The whole text is compared, so member order and spacing count. The adUnits part follows
        // the push order in GetSupportedAdUnits.
        EXPECT_EQ(
            fresh.Bodies("/api/runtime/queue")[0],
            std::string(R"({"productId":"com.vantorin.tollmere","queueName":"default","idfa":")") + Zero +
                R"(","idfv":"","gaid":")" + Zero +
                R"(","userCountry":"DE","userRegion":"DE","resolution":{"width":1920,"height":1080},)" +
                c.osTypeAndTargets +
                R"(,"adUnits":["banner","embedded","rewarded","interstitial","interactiveIcons"],"deviceModel":"Pixel 8"})");
        source_->Deinitialize();
        Settle();
    }
    Engine::Application::SetDebugBuild(true);
    // 5 matches no store, so GetPlatformID throws in a debug build; the test expects the text as a
    // logged error and not as an exception leaving Start.
    UseConfiguration(R"("emulateTargetStore": true, "emulatedTargetStore": 5)");
    LogCapture log;
    Start();
    Settle();
    EXPECT_TRUE(log.Contains(LogType::Error, "Could not match store 5."));
    // The fixture's destructor does not touch these two process-wide values, so they are put back
    // here.
    Engine::Application::SetDebugBuild(false);
    Engine::Application::SetInstallerName("");
}

// ---- offline cache ----

TEST_F(WaterfallSourceRun, TheOfflineQueueKeepsItsLastAnswerOnDiskAndFallsBackToIt) {
    const std::string answer = Fixture("source-all-units.json");
    {
        SCOPED_TRACE("no connection, no file");
        // Nothing listens on this port, so the connection attempt fails without any scripted
        // answer.
        UseConfigurationFor("http://127.0.0.1:" + std::to_string(Engine::Testing::UnusedLocalPort()), "");
        Start();
        source_->PrepareQueueByName("offline", true);
        Settle();
        EXPECT_TRUE(controllers_[AdUnit::Banner]->received.empty());
        source_->Deinitialize();
    }
    {
        SCOPED_TRACE("no connection, a file");
        // Both queues get a file with the same content. "offline" is to read its own; the one for
        // "a" is there to show later that it stays untouched.
        std::ofstream(CacheFile("offline")) << answer;
        std::ofstream(CacheFile("a")) << answer;
        // The counter covers the whole process, hence the difference. Consent is still unknown, so
        // "default" is parked and does not add to it.
        const int started = HttpClient::StartedRequests();
        Start();
        source_->PrepareQueueByName("offline", true);
        ASSERT_TRUE(WaitFor([&] { return !controllers_[AdUnit::Banner]->received.empty(); }));
        EXPECT_EQ(HttpClient::StartedRequests() - started, 1) << "a cached query makes a single attempt";
        // Entries read from the file carry the name of the queue that was asked as their
        // placement.
        EXPECT_EQ(Last(AdUnit::Banner).at(0).targetPlacement, "offline");
        source_->Deinitialize();
    }
    {
        SCOPED_TRACE("an answer replaces the file; other queues leave theirs alone");
        UseConfiguration("");
        // An answer without any queues is enough to replace the file, and it differs clearly from
        // the old content.
        const std::string fresh = R"({"productId":"com.vantorin.tollmere","queues":[]})";
        server_.Answer("/api/runtime/queue", fresh);
        consent_->records = {Consent(ConsentType::AdvertisingIdentifier, ConsentStatus::Denied)};
        Start();
        source_->PrepareQueueByName("offline", true);
        source_->PrepareQueueByName("a", false);
        // The three requests are "offline", "a" and the "default" that the source asks for itself.
        ASSERT_TRUE(WaitFor([&] { return server_.QueueNames().size() == 3; }));
        // The server has seen the requests before the client has handled the answers, so the
        // exchanges must end before the files are read.
        Settle();
        EXPECT_EQ(ReadFile(CacheFile("offline")), fresh);
        EXPECT_EQ(ReadFile(CacheFile("a")), answer);
    }
}

// ---- conversion ----

TEST_F(WaterfallSourceRun, AnswersBecomeOneEntryListPerUnit) {
    consent_->records = {Consent(ConsentType::AdvertisingIdentifier, ConsentStatus::Denied)};
    // Makes the source treat this device as an Amazon install, which decides the click targets and
    // bundle ids checked below.
    Engine::Application::SetInstallerName("com.amazon.venezia");
    server_.Answer("/api/runtime/queue", Fixture("source-all-units.json"));
    LogCapture log;
    Start();
    // IsInitialized serves as the sign that the default queue's answer has been converted and
    // delivered.
    ASSERT_TRUE(WaitFor([&] { return source_->IsInitialized(); }));
    // Put back as soon as the conversion is done, because the value is process-wide and a failed
    // assertion further down would skip a later reset.
    Engine::Application::SetInstallerName("");

    const auto banners = Last(AdUnit::Banner);
    ASSERT_EQ(banners.size(), 2u);
    EXPECT_EQ(banners[0].contents.size(), 1u) << "HD video wins over SD";
    EXPECT_EQ(banners[0].contents[0]->VideoAsset()->AssetInfo->adUnitFormat, "hdBannerFormat");
    // The second banner shows the SD format being used, while the first one keeps a single content
    // with the HD format.
    EXPECT_EQ(banners[1].contents[0]->VideoAsset()->AssetInfo->adUnitFormat, "sdBannerFormat");
    EXPECT_EQ(banners[1].contents[0]->HtmlAsset()->RemoteUri, "https://assets.example/container.html");
    // The creation id of this banner is the configured container page, the same address its HTML
    // asset has.
    EXPECT_EQ(banners[1].creationId, "https://assets.example/container.html");
    EXPECT_EQ(banners[1].vendorBundleId, "com.amazon.venezia");
    EXPECT_EQ(banners[1].utmSource, "amz");
    // The two banners show both outcomes on an Amazon install: the second keeps the Amazon store,
    // while the first falls back to Google Play, which the log line below reports.
    EXPECT_EQ(banners[0].vendorBundleId, "com.android.vending");
    EXPECT_EQ(banners[0].webUrl, "https://web.example/harbour");
    EXPECT_THAT(banners[0].clickUrls, ElementsAre("https://track.example/click/harbour"));
    EXPECT_EQ(banners[0].directClickLink, "https://track.example/direct/harbour");
    EXPECT_THAT(banners[0].impressionUrls, ElementsAre("https://track.example/imp/harbour"));
    EXPECT_EQ(banners[0].campaignId, "wf-9");
    EXPECT_TRUE(
        log.Contains("[CPWaterfallSource] Source platform is amazon, but click targets for this platform were not "
                     "included. Defaulting to Google Play Store."));

    const auto interstitials = Last(AdUnit::Interstitial);
    ASSERT_EQ(interstitials.size(), 2u);
    ASSERT_EQ(interstitials[0].contents.size(), 1u);
    // The screen is 1920 by 1080, so the landscape page is the one chosen.
    EXPECT_EQ(interstitials[0].contents[0]->HtmlAsset()->AssetInfo->adUnitFormat, "htmlInterstitialFormatLandscape");
    ASSERT_EQ(interstitials[1].contents.size(), 2u) << "one pair and the split-screen page alone";
    EXPECT_TRUE(interstitials[1].contents[1]->IsSplitAd());
    // A split-screen page stands alone, without a video, and so adds a content of its own next to
    // the pair.
    EXPECT_EQ(interstitials[1].contents[1]->VideoAsset(), nullptr);
    EXPECT_EQ(interstitials[1].utmSource, "amz");

    const auto icons = Last(AdUnit::InteractiveIcon);
    ASSERT_EQ(icons.size(), 1u);
    EXPECT_EQ(icons[0].contents[0]->VideoAsset()->AssetInfo->adUnitFormat, "gifInteractiveIconFormat");
    EXPECT_EQ(Last(AdUnit::EmbeddedSquare).size(), 1u);
    ASSERT_EQ(Last(AdUnit::Rewarded).size(), 1u);
    EXPECT_EQ(Last(AdUnit::Rewarded)[0].contents[0]->HtmlAsset()->AssetInfo->adUnitFormat, "htmlRewardedFormat");

    auto selector = source_->GetPatternSelectorDataAsync(AdUnit::Interstitial, "default", {}, std::nullopt);
    // The answer has already arrived, so the task is complete without a single further frame.
    ASSERT_TRUE(selector.IsCompleted());
    ASSERT_NE(selector.Result(), nullptr);
    EXPECT_EQ(selector.Result()->defaultPattern, "ccm");
}

TEST_F(WaterfallSourceRun, APortraitScreenPairsPortraitHtmlWithLandscapeVideoOnlyWhenThatIsAllThereIs) {
    // A square screen set to landscape counts as landscape.
    Engine::Render::Screen::SetResolution(1000, 1000);
    Engine::Render::Screen::SetOrientation(Engine::Render::ScreenOrientation::LandscapeRight);
    consent_->records = {Consent(ConsentType::AdvertisingIdentifier, ConsentStatus::Denied)};
    // The item has one page in the plain format and one video in the landscape format, so there is
    // nothing better to choose and both must be used together.
    server_.Answer("/api/runtime/queue",
                   R"({"productId":"com.vantorin.tollmere","queues":[{"adUnit":"interstitial","queue":[
        {"productName":"p","productId":"p","assets":[{"url":"/files/h","adUnitFormat":"htmlInterstitialFormat"},
         {"url":"/files/v","adUnitFormat":"videoInterstitialFormatLandscape"}],
         "clickTargets":{"googlePlay":{"bundleId":"com.p","utmSource":""}}}]}]})");
    Start();
    ASSERT_TRUE(WaitFor([&] { return source_->IsInitialized(); }));
    const auto entries = Last(AdUnit::Interstitial);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].contents[0]->HtmlAsset()->AssetInfo->adUnitFormat, "htmlInterstitialFormat");
    EXPECT_EQ(entries[0].contents[0]->VideoAsset()->AssetInfo->adUnitFormat, "videoInterstitialFormatLandscape");
    // The click target's utmSource is empty in the answer; a default takes its place.
    EXPECT_EQ(entries[0].utmSource, "prellix_crosspromo");
}

TEST_F(WaterfallSourceRun, BadItemsAreSkippedAndEmptyAnswersKeepEarlierEntries) {
    consent_->records = {Consent(ConsentType::AdvertisingIdentifier, ConsentStatus::Denied)};
    // One answer holds several kinds of bad item. Each is logged and skipped by itself, so the
    // single good entry still gets through, and the differing product id is reported without
    // discarding the answer.
    server_.Answer("/api/runtime/queue", Fixture("source-bad-items.json"));
    LogCapture log;
    Start();
    ASSERT_TRUE(WaitFor([&] { return source_->IsInitialized(); }));
    const auto entries = Last(AdUnit::Interstitial);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].bundleId, "com.vantorin.good");
    EXPECT_TRUE(
        log.Contains("[CPWaterfallSource] Queue response has a different app id than queried!. Queried: "
                     "`com.vantorin.tollmere` Got: `com.vantorin.other`"));
    EXPECT_TRUE(log.Contains(LogType::Warning, "The ad does not contain assets"));
    EXPECT_TRUE(log.Contains(
        LogType::Error,
        "[CPWaterfallSource] There is missing a click target. The entry will be skipped! ProductName: nowhere."));

    // From here the same path gives an answer without queues, which is then asked for under
    // another queue name.
    server_.Answer("/api/runtime/queue", Fixture("queue-without-queues.json"));
    LogCapture second;
    source_->PrepareQueueByName("again", false);
    ASSERT_TRUE(WaitFor([&] { return second.Contains("Response for Rewarded was successful"); }));
    for (const char* unit : {"Banner", "EmbeddedSquare", "InteractiveIcon", "Interstitial", "Rewarded"}) {
        // Each of the five units reports its own empty result exactly once.
        EXPECT_EQ(second.Count(std::string("[CPWaterfallSource] No Fill. Response for ") + unit +
                               " was successful, but the queue is empty."),
                  1)
            << unit;
    }
    // Still one delivery: an empty answer does not call the controller, so the earlier entries
    // stay in use.
    EXPECT_EQ(controllers_[AdUnit::Interstitial]->received.size(), 1u);
}

// ---- selector data and signatures ----

TEST_F(WaterfallSourceRun, SelectorDataWaitsForItsAnswerUntilTimeOutOrCancellation) {
    Start();  // consent unknown: "default" is parked and never answered
    {
        LogCapture log;
        auto task = source_->GetPatternSelectorDataAsync(AdUnit::Interstitial, "default", {}, std::nullopt);
        // 29.5 seconds and then one more bring the wait to 30.5, so the two checks enclose a
        // time-out of 30 seconds.
        host_.StepSeconds(29.5f, 0.1f);
        EXPECT_FALSE(task.IsCompleted());
        host_.StepSeconds(1.0f, 0.1f);
        ASSERT_TRUE(task.IsCompleted());
        EXPECT_EQ(task.Result(), nullptr);
        EXPECT_TRUE(log.Contains("[CPWaterfallSource] Timeout waiting for selector data for queue default"));
    }
    {
        LogCapture log;
        Engine::CancellationTokenSource cancel;
        auto task = source_->GetPatternSelectorDataAsync(AdUnit::Interstitial, "default", cancel.Token(), std::nullopt);
        host_.StepSeconds(1.0f, 0.1f);
        // Only about a second has passed, so the end of this wait comes from the token and not
        // from the time-out. Two frames are given for it to be noticed.
        cancel.Cancel();
        host_.Step(2);
        ASSERT_TRUE(task.IsCompleted());
        // Cancellation ends in a completed task with a null result, so a caller handles it like a
        // time-out.
        EXPECT_EQ(task.Result(), nullptr);
        EXPECT_TRUE(log.Contains("[CPWaterfallSource] Cancellation requested, stopping waiting for selector data."));
    }
    const int started = HttpClient::StartedRequests();
    auto signature = source_->GetSkAdNetworkSignatureAsync("com.p", AdUnit::Interstitial, 1);
    // On the Android platform set by the fixture the signature task is done at once with empty
    // values, and the unchanged counter shows that nothing was sent.
    ASSERT_TRUE(signature.IsCompleted());
    EXPECT_EQ(signature.Result()->Signature(), "");
    EXPECT_EQ(signature.Result()->CampaignId(), 0);
    EXPECT_EQ(HttpClient::StartedRequests(), started);
}

// ---- more games ----

TEST_F(WaterfallSourceRun, MoreGamesAreAskedOnlyWhenSwitchedOnAndKeptAfterTheFirstAnswer) {
    consent_->records = {Consent(ConsentType::AdvertisingIdentifier, ConsentStatus::Denied)};
    Start();
    // Waiting for the default query first gives the absence of a more-games request some weight,
    // since the source has been active by then.
    ASSERT_TRUE(WaitFor([&] { return server_.QueueNames().size() == 1; }));
    Settle();
    EXPECT_THAT(server_.Bodies("/api/runtime/MoreGamesQueue"), IsEmpty());
    source_->Deinitialize();

    UseConfiguration(R"("queryForMoreGames": true)");
    server_.Answer("/api/runtime/MoreGamesQueue", Fixture("more-games-two-games.json"));
    auto controller = std::make_shared<RecordingMoreGamesController>();
    Start();
    // Attached after Start but before the answer is in, so this controller gets its data when the
    // answer arrives.
    source_->AttachMoreGamesController(controller);
    ASSERT_TRUE(WaitFor([&] { return !controller->calls.empty(); }));
    const auto bodies = server_.Bodies("/api/runtime/MoreGamesQueue");
    ASSERT_EQ(bodies.size(), 1u);
    EXPECT_THAT(bodies[0], HasSubstr(R"("adUnits":["moreGames"])"));
    // This query differs from an ad query: the queue name and system version are empty and
    // "moreGames" is the only unit.
    EXPECT_THAT(bodies[0], HasSubstr(R"("queueName":"")"));
    EXPECT_THAT(bodies[0], HasSubstr(R"("osVersion":"")"));
    const auto& [url, infos] = controller->calls[0];
    EXPECT_EQ(url, "https://pages.example/moregames.html");
    ASSERT_EQ(infos.size(), 2u);
    EXPECT_THAT(infos.at("com.vantorin.harbour")->Clicks(), ElementsAre("https://track.example/mg-click"));
    // A game without tracking addresses in the answer is still listed, with empty lists.
    EXPECT_THAT(infos.at("com.vantorin.orchard")->Clicks(), IsEmpty());
    EXPECT_THAT(infos.at("com.vantorin.orchard")->Impressions(), IsEmpty());
    EXPECT_EQ(infos.at("com.vantorin.orchard")->UtmSource(), "mg");

    // A controller attached later is served from the kept answer during the call itself, with no
    // frame in between.
    auto late = std::make_shared<RecordingMoreGamesController>();
    source_->AttachMoreGamesController(late);
    ASSERT_EQ(late->calls.size(), 1u);
    EXPECT_EQ(late->calls[0].second.size(), 2u);

    LogCapture log;
    // A real change from denied to granted sets off another more-games attempt. It ends in the
    // logged error, and the counts below stay at one, so it causes neither a second request nor a
    // second delivery.
    SetConsent(ConsentStatus::Granted);
    ASSERT_TRUE(WaitFor([&] { return log.Contains("Exception occured while querying for ads (More Games)"); }));
    EXPECT_TRUE(log.Contains(
        LogType::Error,
        "[MoreGames Waterfall Source]  Exception occured while querying for ads (More Games). Exception: "));
    EXPECT_EQ(server_.Bodies("/api/runtime/MoreGamesQueue").size(), 1u);
    EXPECT_EQ(late->calls.size(), 1u);
}

// ---- the whole service on a local server ----

TEST_F(WaterfallSourceRun, TheServiceStartFillsItsQueuesFromTheLocalServer) {
    std::string answer = Fixture("source-all-units.json");
    const std::string files = server_.server.Url("/files/");
    // The fixture's addresses begin with /files/; each becomes a full address on this server so
    // the downloads can reach it. at + 1 steps over the opening quote, and 7 is the length of
    // /files/. The search goes on behind the inserted text.
    for (std::size_t at = answer.find("\"/files/"); at != std::string::npos;
         at = answer.find("\"/files/", at + files.size()))
        answer.replace(at + 1, 7, files);
    server_.Answer("/api/runtime/queue", answer);
    consent_->records = {Consent(ConsentType::AdvertisingIdentifier, ConsentStatus::Denied)};
    Vantorin::Utility::ThreadUtility::SetMainThreadId();
    Engine::Android::SimulatedClasses::Reset();
    Vantorin::Exceptions::Initialize(nullptr);
    auto assets = std::make_shared<Vantorin::Assets::AssetsService>();
    auto service = std::make_shared<CrossPromoService>();
    // The locally made service takes the place of the fixture's crossPromoService_, and the assets
    // service is added for the downloads.
    Vantorin::Core::SetServices({hostService_, consent_, advertisingIdService_, assets, service});
    // Written out here because the service needs sections of its own besides the source's node.
    // The banner container also points at the local server, as this test really downloads it.
    const std::string json =
        R"({"CoreAssets": {"timeout": 5000}, "CrossPromo": {}, "CrossPromoWaterfallSourceConfigNode": {"useProductionServer": false, "customServerUrl": ")" +
        server_.server.Url("") + R"(", "bannerHtmlContainer": ")" + server_.server.Url("/files/container.html") +
        R"("}})";
    Vantorin::Core::SetConfig(std::make_shared<Vantorin::Config>(*Vantorin::JsonParser::ParseJsonToPropertyTree(json)));
    // The assets service starts before the service that downloads through it, and the two are
    // stopped in reverse order at the end.
    assets->Initialize();
    service->Initialize();
    service->AdFilter = nullptr;
    // The service creates its own source, which is taken from it here. source_ stays null, so the
    // fixture's destructor has nothing to stop.
    const auto started = std::dynamic_pointer_cast<CrossPromoWaterfallSource>(service->WaterfallsSource);
    ASSERT_NE(started, nullptr);
    // Downloads run on worker threads and end on the network's time, so this waits in real time too.
    const auto downloaded = [&](AdUnit unit) {
        // Bounded at 10000 turns of at least a millisecond, about ten real seconds or more; it
        // leaves as soon as the unit has an ad.
        for (int i = 0; i < 10000 && !service->IsAdAvailable(unit); ++i) {
            host_.Step();
            std::this_thread::sleep_for(1ms);
        }
        return service->IsAdAvailable(unit);
    };
    ASSERT_TRUE(downloaded(AdUnit::Interstitial));
    EXPECT_TRUE(started->IsInitialized());
    const auto names = server_.QueueNames();
    // Compared as a set and as a superset, so order, repeats and further queues do not matter.
    EXPECT_THAT(std::set<std::string>(names.begin(), names.end()), ::testing::IsSupersetOf({"offline", "default"}));
    EXPECT_TRUE(downloaded(AdUnit::Banner));
    // The other units' files finish before the services stop.
    for (int i = 0; i < 10000 && service->AssetsDownloadManager()->ActiveDownloads() > 0; ++i) {
        // Frames must go on while waiting; if the bound is reached, the loop ends without failing
        // the test.
        host_.Step();
        std::this_thread::sleep_for(1ms);
    }
    // Stops before the assets service it depends on.
    service->Deinitialize();
    assets->Deinitialize();
    Vantorin::Exceptions::Deinitialize();
    Engine::Android::SimulatedClasses::Reset();
}

}  // namespace CrossPromoWaterfallSourceTests
