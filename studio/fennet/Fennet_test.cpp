// The Fennet SDK's objects, logger, helpers and settings, and its server downloads against a local server.
#include "platform/core/SceneObject.h"
#include "platform/core/SystemBrowser.h"
#include "platform/runtime/DateTime.h"
#include "platform/storage/Preferences.h"
#include "platform/testing/LocalHttpServer.h"
#include "platform/testing/Scopes.h"
#include "studio/dialogs/Messages.h"
#include "studio/dialogs/NativeMessagesEvents.h"
#include "studio/fennet/ConfigurationBackup.h"
#include "studio/fennet/ConfigurationParser.h"
#include "studio/fennet/FennetAdsManager.h"
#include "studio/fennet/FennetCoroutineRunner.h"
#include "studio/fennet/FennetDataDownloader.h"
#include "studio/fennet/FennetTestSupport.h"
#include "studio/fennet/ListExtensions.h"
#include "studio/fennet/Logger.h"
#include "studio/fennet/TimeUtils.h"

#include <gmock/gmock.h>

#include <chrono>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

namespace Fennet {
namespace {

using Engine::LogType;
using Engine::Testing::LocalHttpServer;
using EngineBehaviours::DownloadedData;
using EngineBehaviours::FennetDataDownloader;
using Testing::FennetTest;
using Testing::Line;
using Testing::StepUntil;
using ::testing::ElementsAre;

// A configuration with every section filled and its numbers written as strings. The content
// entries cover the three known types plus "Video" and "audio", which must not match any of them,
// and entries b to e leave out the optional fields. One test edits the text "type_id": "20" in
// place, so its spelling and spacing matter.
constexpr std::string_view FullConfig = R"({
    "app_id": "tollmere-test",
    "config_ts": "1700000000", "adn_ts": "1700000001", "cdn_ts": "1700000002", "meta_ts": "1700000003",
    "networks": [
        {"network_id": "1", "type_id": "10", "network_iid": "first", "type_iid": "interstitial", "weight": "0.5"},
        {"network_id": "2", "type_id": "20", "network_iid": "second", "type_iid": "video", "weight": "2"}
    ],
    "content": [
        {"name": "a", "type": "image", "file": "a.png", "validto": "0", "limit": "3", "url": "https://a.example", "metats": "5", "filets": "6"},
        {"name": "b", "type": "gif", "file": "b.gif"},
        {"name": "c", "type": "video", "file": "c.mp4"},
        {"name": "d", "type": "Video", "file": "d.mp4"},
        {"name": "e", "type": "audio", "file": "e.ogg"}
    ],
    "meta": [
        {"key": "show_type", "value": "1"},
        {"key": "interstitial_delay", "value": "30"}
    ]
})";

// The four timestamps and an app id, with no networks, content or meta section, to show what the
// parser makes of absent sections.
constexpr std::string_view MinimalConfig =
    R"({"app_id": "minimal", "config_ts": "1", "adn_ts": "1", "cdn_ts": "1", "meta_ts": "1"})";

// Reads and parses without the start-up.
bool ParseText(std::string_view text, Configuration& configuration) {
    // The read is expected to succeed, so a false return normally means that the parser refused
    // well-formed JSON, not that the text was broken.
    ConfigurationJson json;
    std::string error;
    EXPECT_TRUE(ReadConfigurationJson(text, json, error)) << error;
    return ConfigurationParser::Parse(json, configuration);
}

// Adds a local HTTP server to the clean SDK of the base fixture. A test sets the configuration
// answer through configStatus_ and configText_, then steps frames until the SDK has reacted to
// what the server sent.
class FennetServerTest : public FennetTest {
protected:
    void SetUp() override {
        FennetTest::SetUp();
        auto& http = server_.server();
        http.Get("/config.json", [this](const httplib::Request&, httplib::Response& res) {
            // The handler reads both members at request time, so a test may change them after
            // SetUp has registered the route and started the server, as long as it does so before
            // the request.
            if (configStatus_ != 200) {
                res.status = configStatus_;
                return;
            }
            res.set_content(configText_, "application/json");
        });
        http.Get("/file", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("bytes", "application/octet-stream");
        });
        // Answers successfully with no bytes, which the downloader must tell apart from a failure.
        http.Get("/empty", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("", "application/octet-stream");
        });
        http.Get("/missing", [](const httplib::Request&, httplib::Response& res) { res.status = 404; });
        Engine::Testing::AddTrickle(server_, "/slow", gate_);
        server_.Start();
    }

    // Runs Initialize in debug mode against the local server until the outcome arrives.
    std::optional<bool> InitializeAgainstServer() {
        // Stays unset until the event fires, which keeps "no outcome yet" distinct from an outcome
        // of false.
        std::optional<bool> outcome;
        OnInitializationCompleted.Add([&outcome](bool success) { outcome = success; });
        // The return value is false because the download has only been started at this point. The
        // real outcome comes through the event while StepUntil runs frames, so the listener has to
        // be added first.
        EXPECT_FALSE(Fennet::Initialize(server_.Url("/config.json"), true));
        EXPECT_TRUE(StepUntil(host_, [&] { return outcome.has_value(); }));
        return outcome;
    }

    // Members are destroyed in reverse order, so the gate outlives the server whose /slow route
    // was given it.
    Engine::Testing::HandlerGate gate_;
    LocalHttpServer server_;
    int configStatus_ = 200;
    std::string configText_ = std::string(FullConfig);
};

// --- Downloader -------------------------------------------------------------------------------

TEST_F(FennetServerTest, DownloadsGiveEveryResultToEveryListenerEachWithItsId) {
    auto& downloader = DataDownloader();
    std::vector<DownloadedData> first, second;
    downloader.OnDataDownloadCompleted.Add([&first](const DownloadedData& d) { first.push_back(d); });
    downloader.OnDataDownloadCompleted.Add([&second](const DownloadedData& d) { second.push_back(d); });

    downloader.Download("file", server_.Url("/file"));
    // Starts the routine directly instead of through Download; both ways must end in the same
    // event.
    downloader.StartRoutine(downloader.GetData("empty", server_.Url("/empty")));
    // One Raise reaches both listeners within the same frame, so once the second has two results
    // the first must have them too.
    ASSERT_TRUE(StepUntil(host_, [&] { return second.size() == 2; }));

    ASSERT_EQ(first.size(), 2u);
    for (const auto& results : {first, second}) {
        for (const DownloadedData& d : results) {
            EXPECT_TRUE(d.Success) << d.DataId;
            ASSERT_TRUE(d.Data.has_value()) << d.DataId;
            // The two downloads may finish in either order, so the expected bytes are chosen by
            // id. The empty answer must still give a present vector of length zero, since nullopt
            // is kept for failures.
            EXPECT_EQ(std::string(d.Data->begin(), d.Data->end()), d.DataId == "file" ? "bytes" : "") << d.DataId;
        }
        // With exactly two results, differing ids prove that each request was announced once and
        // neither was announced twice.
        EXPECT_NE(results[0].DataId, results[1].DataId);
    }
    EXPECT_TRUE(logs_.Contains(LogType::Log, Line("Downloading from: " + server_.Url("/file"))));
}

TEST_F(FennetServerTest, AnErrorStatusOrNoConnectionLogsTheErrorAndGivesNoData) {
    auto& downloader = DataDownloader();
    std::vector<DownloadedData> results;
    downloader.OnDataDownloadCompleted.Add([&results](const DownloadedData& d) { results.push_back(d); });
    // One request gets an HTTP 404 from a running server and the other finds no server at all, so
    // both a protocol error and a connection error are exercised.
    downloader.Download("missing", server_.Url("/missing"));
    downloader.Download("refused", "http://127.0.0.1:" + std::to_string(Engine::Testing::UnusedLocalPort()) + "/");
    ASSERT_TRUE(StepUntil(host_, [&] { return results.size() == 2; }));

    for (const DownloadedData& d : results) {
        EXPECT_FALSE(d.Success) << d.DataId;
        EXPECT_FALSE(d.Data.has_value()) << d.DataId;
    }
    const auto errors = logs_.messages(LogType::Error);
    // One line for each failed request: a failure is neither logged twice nor lost when two
    // downloads overlap.
    ASSERT_EQ(errors.size(), 2u);
    for (const auto& error : errors) {
        EXPECT_THAT(error, ::testing::StartsWith(Line("error occurred while downloading: ")));
        EXPECT_GT(error.size(), Line("error occurred while downloading: ").size())
            << "the request's error text follows";
    }
}

TEST_F(FennetServerTest, ADownloadStopsWithItsDownloader) {
    auto* downloader = &DataDownloader();
    downloader->Download("slow", server_.Url("/slow"));
    // A few frames let the routine start and reach its wait, so that the object is destroyed in
    // the middle of a download and not before it.
    host_.Step(3);
    Engine::Object::Destroy(&downloader->sceneObject());
    // Destroy takes effect as the frame runs, so this step must come before the gate opens;
    // otherwise the answer could arrive while the downloader still exists.
    host_.Step();
    gate_.Open();
    // Twenty frames with at least a millisecond between them give the released answer time to
    // arrive. A routine that had survived its object would get the chance to log here.
    for (int i = 0; i < 20; ++i) {
        host_.Step();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_FALSE(logs_.Contains("error occurred while downloading"));
    EXPECT_EQ(Engine::SceneObject::Find("[FennetDataDownloader]"), &DataDownloader().sceneObject());
}

TEST_F(FennetTest, TheSdkObjectsAreMadeOnFirstUseSurviveSceneLoadsAndReturnWhenDestroyed) {
    auto* downloader = &DataDownloader();
    auto* runner = &CoroutineRunner();
    // A second call returns the same object, so listeners added through one call are seen by
    // downloads started through another.
    EXPECT_EQ(&DataDownloader(), downloader);
    EXPECT_EQ(downloader->sceneObject().name(), "[FennetDataDownloader]");
    EXPECT_EQ(runner->sceneObject().name(), "[FennetCoroutineRunner]");

    // The new scene is built empty, so an object found by name afterwards can only be one that was
    // carried over from before the load.
    host_.LoadScene("Next", [](Engine::Scene&) {});
    host_.Step();
    EXPECT_EQ(Engine::SceneObject::Find("[FennetDataDownloader]"), &downloader->sceneObject());
    EXPECT_EQ(Engine::SceneObject::Find("[FennetCoroutineRunner]"), &runner->sceneObject());

    Engine::Object::Destroy(&downloader->sceneObject());
    Engine::Object::Destroy(&runner->sceneObject());
    host_.Step();
    // Checks that the old object is really gone before the accessor is called again, because that
    // call creates a replacement under the same name.
    EXPECT_EQ(Engine::SceneObject::Find("[FennetDataDownloader]"), nullptr);
    // The replacement is recognised by its name and not by a changed address, since the allocator
    // may hand out the old address again.
    EXPECT_EQ(DataDownloader().sceneObject().name(), "[FennetDataDownloader]");
    EXPECT_EQ(CoroutineRunner().sceneObject().name(), "[FennetCoroutineRunner]");
    EXPECT_NE(Engine::SceneObject::Find("[FennetDataDownloader]"), nullptr);
    EXPECT_NE(Engine::SceneObject::Find("[FennetCoroutineRunner]"), nullptr);
}

// --- Logger and utilities ---------------------------------------------------------------------

TEST_F(FennetTest, TheLoggerPrefixesItsLinesAndItsSwitchesSilenceOnlyItsOwnLines) {
    Utils::Logger::Info("hello");
    Utils::Logger::Error("broken");
    EXPECT_THAT(logs_.messages(LogType::Log), ElementsAre("<color=white>fennet</color>: hello"));
    EXPECT_THAT(logs_.messages(LogType::Error), ElementsAre("<color=white>fennet</color>: broken"));

    logs_.Clear();
    SetEnableErrorLogs(false);
    EXPECT_FALSE(EnableErrorLogs());
    Utils::Logger::Error("silenced");
    Fennet::ReportAdNetworkFail("video", "x");  // a facade call that would log without a system: none
    // The switch belongs to the SDK's logger, so a line written straight to the engine's console
    // must still appear while error logs are off.
    Engine::Debug::LogError("straight to the console");
    Fennet::Ads::AdsManager::ShowInterstitial(nullptr, nullptr);  // writes to the console itself
    Utils::Logger::Info("still on");
    // Exactly the two direct console lines remain; neither "silenced" nor anything from the facade
    // call got through. The second line has no prefix because it does not pass through the SDK's
    // logger.
    EXPECT_THAT(logs_.messages(LogType::Error),
                ElementsAre("straight to the console", "Ads Manager is not initialized!"));
    EXPECT_THAT(logs_.messages(LogType::Log), ElementsAre(Line("still on")));

    SetEnableInfoLogs(false);
    Utils::Logger::Info("quiet");
    // The capture was not cleared after "still on", so a count of one means that "quiet" added
    // nothing.
    EXPECT_EQ(logs_.messages(LogType::Log).size(), 1u);
}

TEST_F(FennetTest, RandomItemDrawsWithTheEngineRangeAndGivesNoneForAnEmptyList) {
    // An empty list and a null pointer both give a value-initialised item, here an empty string
    // and zero, so a caller cannot tell this result from a real item with that value.
    EXPECT_EQ(Utils::ListExtensions::RandomItem(std::vector<std::string>{}), "");
    EXPECT_EQ(Utils::ListExtensions::RandomItem(static_cast<const std::vector<int>*>(nullptr)), 0);
    // The scripted numbers are used as indices in the order they were pushed: 2 picks "c" from the
    // three items, then 0 picks "a".
    random_->PushInt(2).PushInt(0);
    const std::vector<std::string> items{"a", "b", "c"};
    EXPECT_EQ(Utils::ListExtensions::RandomItem(items), "c");
    EXPECT_EQ(Utils::ListExtensions::RandomItem(items), "a");
}

TEST_F(FennetTest, NowSecondsIsWholeUtcSecondsSince1970AlsoAfter2038) {
    // The clock stands at 5.9 seconds past noon. The expected value ends in 805 and not 806, so
    // the fraction is dropped and not rounded.
    Engine::Testing::PinnedClock clock(Engine::DateTime(2026, 12, 27, 12, 0, 5, 900, Engine::DateTimeKind::Utc));
    EXPECT_EQ(Utils::TimeUtils::NowSeconds(), 1798372805);
    // One second past the largest signed 32-bit value, 2147483647; a 32-bit result would wrap to a
    // negative number here.
    clock.now = Engine::DateTime(2038, 1, 19, 3, 14, 8, Engine::DateTimeKind::Utc);
    EXPECT_EQ(Utils::TimeUtils::NowSeconds(), std::int64_t{2147483648});
    clock.now = Engine::DateTime(2100, 1, 1, Engine::DateTimeKind::Utc);
    EXPECT_EQ(Utils::TimeUtils::NowSeconds(), std::int64_t{4102444800});
}

// --- Native dialogs: the privacy dialog ---------------------------------------------------------

TEST_F(FennetTest, ThePrivacyDialogIsRefusedHereAndItsFirstButtonOpensThePolicyOnce) {
    // The event is static and outlives a test, so handlers left by earlier tests are removed
    // before the presses are counted.
    NativeMessages::NativeMessagesEvents::OnDialogPopUpButtonPressed.Clear();
    // The call returns true although this platform shows no dialog and only logs a line. The
    // handler for the button is in place all the same, which the presses below rely on.
    EXPECT_TRUE(ShowGdprWindow());
    EXPECT_THAT(logs_.messages(), ElementsAre("Native Messages not supported on this platform!"));
    EXPECT_TRUE(Engine::SystemBrowser::OpenedUrls().empty());

    auto& receiver = *Engine::SceneObject::Find("NativeMessages")->GetComponent<NativeMessages::NativeMessagesEvents>();
    logs_.Clear();
    // Text that is not a number is logged and goes no further. It must not use up the handler,
    // because the next press still has to open the policy.
    receiver.OnDialogPopUpCallBack("not a number");
    EXPECT_THAT(logs_.messages(), ElementsAre("BUTTON PRESSED: not a number"));

    // The first press of button 0 logs its index and opens the policy. The second logs only the
    // raw text, which shows that the handler had been removed after its first use.
    receiver.OnDialogPopUpCallBack("0");
    receiver.OnDialogPopUpCallBack("0");
    EXPECT_THAT(logs_.messages(), ElementsAre("BUTTON PRESSED: not a number", "BUTTON PRESSED: 0",
                                              "OnDialogButton Pressed: 0", "BUTTON PRESSED: 0"));
    EXPECT_THAT(Engine::SystemBrowser::OpenedUrls(), ElementsAre(std::string(FennetSettings::PrivacyPolicyURL)));
}

TEST(FennetSettingsTest, ThePrivacyMessageIsTheDialogTextWithItsLineBreak) {
    EXPECT_EQ(
        FennetSettings::GDPRMessage,
        "We don\xE2\x80\x99t collect your personal data, however our ads suppliers may use them to personalise ads "
        "for you. Our analytics partners may collect some of the usage data to enable us improving the "
        "application. You\xE2\x80\x99ll find links to our partners\xE2\x80\x99 privacy policies in our Privacy "
        "Policy.\nYou can opt-out ads tracking and disable analytics from settings. By pressing OK you agree that "
        "this usage data may be used for some analysis and improvements of this application.");
}

// --- Configuration parsing ----------------------------------------------------------------------

TEST_F(FennetTest, AWholeFileParsesIntoTheRecordsInFileOrder) {
    Configuration c;
    ASSERT_TRUE(ParseText(FullConfig, c));
    EXPECT_EQ(c.ApplicationKey, "tollmere-test");
    EXPECT_EQ(c.ConfigurationTimestamp, 1700000000);
    EXPECT_EQ(c.MetadataTimestamp, 1700000003);
    ASSERT_EQ(c.AdsNetworks->size(), 2u);
    // The second network is checked because its values differ from each other and from the
    // first's, so swapped fields or a reversed list would show.
    const AdsNetworkInfo& n = (*c.AdsNetworks)[1];
    EXPECT_EQ(n.Id, 2);
    EXPECT_EQ(n.TypeId, 20);
    EXPECT_EQ(n.NetworkName, "second");
    EXPECT_EQ(n.TypeName, "video");
    EXPECT_EQ(n.Weight, 2.0);

    ASSERT_EQ(c.Content->size(), 5u);
    const ContentEntry& a = (*c.Content)[0];
    EXPECT_EQ(a.Name, "a");
    EXPECT_EQ(a.FilePath, "a.png");
    EXPECT_EQ(a.Url, "https://a.example");
    EXPECT_EQ(a.Limit, 3);
    EXPECT_EQ(a.MetaTimestamp, 5);
    EXPECT_EQ(a.FileTimestamp, 6);
    std::vector<ContentType> types;
    for (const ContentEntry& e : *c.Content) types.push_back(e.Type);
    // Type names match by exact case: "video" is known, while "Video" is Unknown just like
    // "audio". An unknown type does not fail the parse or drop the entry.
    EXPECT_THAT(types, ElementsAre(ContentType::Image, ContentType::Gif, ContentType::Video, ContentType::Unknown,
                                   ContentType::Unknown));

    ASSERT_EQ(c.Metadata->size(), 2u);
    EXPECT_EQ((*c.Metadata)[1].Key, "interstitial_delay");
    EXPECT_EQ((*c.Metadata)[1].Value, "30");

    Configuration minimal;
    ASSERT_TRUE(ParseText(MinimalConfig, minimal));
    // An absent networks or meta section gives an empty list, but absent content stays unset, so
    // code that reads Content must check it before dereferencing.
    EXPECT_TRUE(minimal.AdsNetworks && minimal.AdsNetworks->empty());
    EXPECT_TRUE(minimal.Metadata && minimal.Metadata->empty());
    EXPECT_FALSE(minimal.Content.has_value());
}

TEST_F(FennetTest, NumbersMayAlsoComeAsJsonNumbers) {
    Configuration c;
    // The same fields as in the full configuration, with bare numbers in place of strings. Text
    // fields take them too: app_id 77 becomes "77" and the meta value 15 becomes "15".
    ASSERT_TRUE(ParseText(R"({"app_id": 77, "config_ts": 1, "adn_ts": 2, "cdn_ts": 3, "meta_ts": 4,
        "networks": [{"network_id": 5, "type_id": 6, "network_iid": "n", "type_iid": "video", "weight": 0.25}],
        "meta": [{"key": "interstitial_delay", "value": 15}]})",
                          c));
    EXPECT_EQ(c.ApplicationKey, "77");
    EXPECT_EQ(c.AdsNetworksTimestamp, 2);
    EXPECT_EQ((*c.AdsNetworks)[0].TypeId, 6);
    EXPECT_EQ((*c.AdsNetworks)[0].Weight, 0.25);
    EXPECT_EQ((*c.Metadata)[0].Value, "15");
}

TEST_F(FennetTest, AWeightReadsTheSameUnderADecimalComma) {
    // German formatting uses a comma for decimals and a dot for grouping, so a culture-dependent
    // read of "0.5" could give 5 or fail.
    Engine::Testing::CultureScope german("de-DE");
    Configuration c;
    ASSERT_TRUE(ParseText(FullConfig, c));
    EXPECT_EQ((*c.AdsNetworks)[0].Weight, 0.5);
}

// Each case pairs a weight text with the value it must give, or with nullopt where the network is
// to be left out. Zero is the lowest weight accepted. 1e39 is finite as a double but is above the
// largest float, about 3.4e38, and is refused; "1,5" is refused because the comma is not an
// invariant decimal sign.
TEST_F(FennetTest, OnlyAFiniteWeightOfAtLeastZeroInInvariantTextMakesANetworkUsable) {
    struct Case {
        const char* weight;
        std::optional<double> read;
    } cases[] = {
        {"1", 1.0},
        {"0", 0.0},
        {"1.5", 1.5},
        {"NaN", std::nullopt},
        {"Infinity", std::nullopt},
        {"-Infinity", std::nullopt},
        {"-1", std::nullopt},
        {"1e39", std::nullopt},
        {"1,5", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.weight);
        logs_.Clear();
        // The second network, "steady", is valid in every case. Without it a refused weight would
        // leave no usable network, and then the whole parse fails, as the next test shows.
        const std::string text =
            std::string(R"({"config_ts": "1", "adn_ts": "1", "cdn_ts": "1", "meta_ts": "1", "networks": [
            {"network_id": "1", "type_id": "10", "network_iid": "tested", "type_iid": "video", "weight": ")") +
            c.weight + R"("},
            {"network_id": "2", "type_id": "10", "network_iid": "steady", "type_iid": "video", "weight": "1"}]})";
        Configuration configuration;
        ASSERT_TRUE(ParseText(text, configuration)) << "one unusable network leaves the others";
        const auto& networks = *configuration.AdsNetworks;
        if (c.read) {
            ASSERT_EQ(networks.size(), 2u);
            EXPECT_EQ(networks[0].Weight, *c.read);
            EXPECT_EQ(logs_.Count(LogType::Error), 0);
        } else {
            // Only the tested network is dropped, so "steady" moves up to index 0.
            ASSERT_EQ(networks.size(), 1u);
            EXPECT_EQ(networks[0].NetworkName, "steady");
            EXPECT_TRUE(logs_.Contains(LogType::Error, "ads network tested is not used"));
        }
    }
}

TEST_F(FennetTest, AConfigurationWhoseNetworksAreAllUnusableDoesNotParse) {
    Configuration c;
    // Having networks that are all refused is an error, whereas having no networks section at all
    // parses to an empty list.
    EXPECT_FALSE(ParseText(R"({"config_ts": "1", "adn_ts": "1", "cdn_ts": "1", "meta_ts": "1", "networks": [
        {"network_id": "1", "type_id": "10", "network_iid": "a", "type_iid": "video", "weight": "NaN"}]})",
                           c));
    EXPECT_TRUE(
        logs_.Contains(LogType::Error, Line("ads network parser error: the configuration has no usable ads network")));
}

TEST_F(FennetTest, OneBadNetworkFailsTheWholeParseAndAdsTakeTheDefaultPath) {
    std::string text(FullConfig);
    // The replaced text is 15 characters long, quotes included. An id that is not a number fails
    // the whole parse, unlike a bad weight, which costs only its own network.
    text.replace(text.find(R"("type_id": "20")"), 15, R"("type_id": "x")");
    Configuration c;
    EXPECT_FALSE(ParseText(text, c));
    EXPECT_EQ(logs_.Count(LogType::Error), 1);
    EXPECT_THAT(logs_.messages(LogType::Error)[0], ::testing::StartsWith(Line("ads network parser error: ")));
    // Networks are read before metadata and the failure ends the parse there, so Metadata is left
    // unset and not empty.
    EXPECT_FALSE(c.Metadata.has_value()) << "the rest of the file is not read";

    logs_.Clear();
    // The text is valid JSON and so passes the reading step; it is the parse inside the start-up
    // that fails and leaves the SDK uninitialised.
    EXPECT_FALSE(StartWith(text));
    EXPECT_TRUE(logs_.Contains(LogType::Error, Line("couldn't parse configuration json object!")));
    EXPECT_TRUE(
        logs_.Contains(LogType::Error, Line("fennet plugin is not initialized! Call Fennet.Initialize first.")));
    // The two managers part ways here: the one that needs a configuration stays down, while the
    // one that works without it is started.
    EXPECT_FALSE(FennetAdsManager::Initialized());
    EXPECT_TRUE(Ads::AdsManager::Initialized()) << "the configuration-free path is ready";
    EXPECT_FALSE(HasMetadataKey("show_type"));
}

TEST_F(FennetTest, ABadLimitKeepsWhatWasSetBeforeItAndTheNextObjectsParse) {
    Configuration c;
    // The fields of an entry are read one after another, and "many" stops the first entry at its
    // limit. The values before it are kept, while metats 7 and filets 8 are never reached and stay
    // 0.
    ASSERT_TRUE(ParseText(R"({"config_ts": "1", "adn_ts": "1", "cdn_ts": "1", "meta_ts": "1", "content": [
        {"name": "promo", "type": "video", "file": "p.mp4", "url": "https://p.example", "validto": "1900000000",
         "limit": "many", "metats": "7", "filets": "8"},
        {"name": "next", "type": "image", "limit": "2", "filets": "9"}]})",
                          c));
    EXPECT_EQ(logs_.Count(LogType::Error), 1);
    EXPECT_THAT(logs_.messages(LogType::Error)[0], ::testing::StartsWith(Line("content parse error: ")));
    // The damaged entry stays in the list, so the count is two and the next entry keeps its index.
    ASSERT_EQ(c.Content->size(), 2u);
    const ContentEntry& bad = (*c.Content)[0];
    EXPECT_EQ(bad.Name, "promo");
    EXPECT_EQ(bad.Type, ContentType::Video);
    EXPECT_EQ(bad.FilePath, "p.mp4");
    EXPECT_EQ(bad.Url, "https://p.example");
    EXPECT_EQ(bad.ValidTo, 1900000000);
    EXPECT_EQ(bad.Limit, 0);
    EXPECT_EQ(bad.MetaTimestamp, 0);
    EXPECT_EQ(bad.FileTimestamp, 0);
    EXPECT_EQ((*c.Content)[1].Limit, 2);
    EXPECT_EQ((*c.Content)[1].FileTimestamp, 9);
    // The text has no app_id. That leaves the key unset but does not fail the parse.
    EXPECT_FALSE(c.ApplicationKey.has_value());
}

TEST_F(FennetTest, ABadTimestampFailsTheParse) {
    Configuration c;
    // Only adn_ts is wrong, yet one unreadable timestamp is enough to refuse the configuration.
    EXPECT_FALSE(ParseText(R"({"config_ts": "1", "adn_ts": "soon", "cdn_ts": "1", "meta_ts": "1"})", c));
    EXPECT_THAT(logs_.messages(LogType::Error), ElementsAre(::testing::StartsWith(Line("timestamps parser error: "))));
}

// --- Start-up -------------------------------------------------------------------------------------

TEST_F(FennetServerTest, AGoodConfigurationInitializesAfterItsContentAndCrossPromotionAreReady) {
    configText_ = std::string(MinimalConfig);
    std::vector<std::string> order;
    // These listeners are added before the helper starts the SDK, so none of the three events can
    // be missed.
    OnContentDownloaded.Add([&order] { order.push_back("content"); });
    OnCrossPromoReady.Add([&order] { order.push_back("crosspromo"); });
    OnInitializationCompleted.Add([&order](bool success) { order.push_back(success ? "true" : "false"); });
    ASSERT_EQ(InitializeAgainstServer(), true);
    // Content and cross-promotion are announced before the final outcome, so a listener waiting
    // for success can already use both.
    EXPECT_THAT(order, ElementsAre("content", "crosspromo", "true"));
    EXPECT_TRUE(Initialized());
    EXPECT_TRUE(DebugMode());
    EXPECT_TRUE(IsContentManagerReady());
    EXPECT_EQ(AppKey(), "minimal");
    EXPECT_TRUE(logs_.Contains(LogType::Log, Line("Downloading from: " + server_.Url("/config.json"))));
    EXPECT_TRUE(logs_.Contains(LogType::Log, Line("successfully initialized")));
    EXPECT_TRUE(logs_.Contains(LogType::Log, "\"app_id\": \"minimal\"")) << "the record is logged as indented JSON";
    EXPECT_TRUE(FennetAdsManager::Initialized());
    // The backup holds the downloaded text unchanged, not a rewritten form of the parsed record.
    EXPECT_EQ(ConfigurationBackup::GetLastSavedConfig(), MinimalConfig);
    // Debug mode was requested by the helper, so the test host is used and the path fills its
    // slot.
    EXPECT_EQ(GetUrlFromFilePath("promo/a.png"), "http://test-content.fennet.example/promo/a.png");
}

TEST_F(FennetServerTest, AFailedDownloadUsesTheBackupWithoutWritingItAgain) {
    // The backup is written before the start-up, as an earlier successful run would have left it.
    ConfigurationBackup::SubmitConfig(FullConfig);
    configStatus_ = 500;
    ASSERT_EQ(InitializeAgainstServer(), true);
    EXPECT_TRUE(logs_.Contains(LogType::Log, Line("Couldn't download config file, trying to reach a backup")));
    // The server gives only status 500 here, so this key can have come from nowhere but the
    // backup.
    EXPECT_EQ(AppKey(), "tollmere-test");
    EXPECT_EQ(ConfigurationBackup::GetLastSavedConfig(), FullConfig);
    EXPECT_EQ(DataDownloader().OnDataDownloadCompleted.Count(), 1u)
        << "the configuration download's handler is removed; only the content downloader listens";
}

TEST_F(FennetServerTest, AnAnswerThatCannotBeUsedKeepsTheBackupAndStartsFromIt) {
    // Each body arrives with a success status, so the download itself works and only its content
    // is at fault. The first three cannot be read as JSON; the last two can be read but are
    // refused by the parser.
    struct Case {
        const char* name;
        std::string body;
    } cases[] = {
        {"an HTML page", "<html><body>Service unavailable</body></html>"},
        {"an empty body", ""},
        {"a cut text",
         R"({"app_id": "cut", "config_ts": "1", "adn_ts": "1", "cdn_ts": "1", "meta_ts": "1", "networks": [)"},
        {"a text that reads but does not parse",
         R"({"config_ts": "never", "adn_ts": "1", "cdn_ts": "1", "meta_ts": "1"})"},
        {"only networks with unusable weights",
         R"({"app_id": "weightless", "config_ts": "1", "adn_ts": "1", "cdn_ts": "1", "meta_ts": "1",
            "networks": [{"network_id": "1", "type_id": "10", "network_iid": "a", "type_iid": "video", "weight": "NaN"},
                         {"network_id": "2", "type_id": "10", "network_iid": "b", "type_iid": "video", "weight": "-1"}]})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture sets up once for the whole test, so each round resets the SDK itself and
        // writes the backup anew; otherwise an earlier round could affect the next.
        Fennet::ResetForTests();
        ConfigurationBackup::SubmitConfig(FullConfig);
        configText_ = c.body;
        logs_.Clear();
        ASSERT_EQ(InitializeAgainstServer(), true);
        // This line differs from the one for a failed download, so the log tells which of the two
        // reasons led to the backup.
        EXPECT_TRUE(logs_.Contains(LogType::Log, Line("Downloaded config file is unusable, trying to reach a backup")));
        EXPECT_TRUE(Initialized());
        EXPECT_EQ(AppKey(), "tollmere-test");
        // A downloaded text may replace the backup only once it has parsed; otherwise one bad
        // answer would destroy the last working configuration.
        EXPECT_EQ(ConfigurationBackup::GetLastSavedConfig(), FullConfig);
    }
}

TEST_F(FennetServerTest, AnUnusableAnswerWithoutABackupTakesTheDefaultPath) {
    // The text ends before its value, so it cannot be read, and this test writes no backup to fall
    // back on.
    configText_ = "{\"app_id\": ";
    ASSERT_EQ(InitializeAgainstServer(), false);
    EXPECT_TRUE(logs_.Contains(LogType::Error, Line("couldn't download any config. default behaviour is enabled.")));
    EXPECT_FALSE(Initialized());
    // The unusable text was not stored either, so the next start does not find it as a backup.
    EXPECT_EQ(ConfigurationBackup::GetLastSavedConfig(), "");
}

TEST_F(FennetServerTest, NoConnectionAndNoBackupTakesTheDefaultPath) {
    std::optional<bool> outcome;
    OnInitializationCompleted.Add([&outcome](bool success) { outcome = success; });
    // The helper always aims at the running server, so the start-up is driven by hand here with a
    // port on which nothing listens.
    Fennet::Initialize("http://127.0.0.1:" + std::to_string(Engine::Testing::UnusedLocalPort()) + "/config.json", true);
    ASSERT_TRUE(StepUntil(host_, [&] { return outcome.has_value(); }));
    EXPECT_FALSE(*outcome);
    EXPECT_TRUE(logs_.Contains(LogType::Error, Line("couldn't download any config. default behaviour is enabled.")));
    EXPECT_FALSE(ConfigurationBackup::GetLastSavedConfig().size());
}

TEST_F(FennetTest, TheProductionEndpointServesFilesOutsideDebugMode) {
    // Nothing has been initialised, so debug mode is off and the production host is used. Building
    // a file URL does not need a configuration.
    EXPECT_EQ(GetUrlFromFilePath("x/y.png"), "http://content.fennet.example/x/y.png");
    EXPECT_EQ(AppKey(), "") << "no configuration yet";
}

// --- Metadata -------------------------------------------------------------------------------------

TEST_F(FennetTest, MetadataIsReadConvertedAndExtended) {
    // The key "count" appears twice on purpose, with 7 and then 8. The first entry in file order
    // is the one that is read.
    ASSERT_TRUE(StartWith(R"({"config_ts": "1", "adn_ts": "1", "cdn_ts": "1", "meta_ts": "1",
        "meta": [{"key": "count", "value": "7"}, {"key": "half", "value": "1.5"}, {"key": "count", "value": "8"}]})"));
    EXPECT_EQ(GetMetadataValueRaw("count"), "7");
    EXPECT_EQ(GetMetadataValue<std::int32_t>("count", -1), 7);
    EXPECT_EQ(GetMetadataValue<std::int32_t>("absent", -1), -1);
    EXPECT_FALSE(HasMetadataKey("Count")) << "keys are case-sensitive";

    logs_.Clear();
    // "1.5" does not convert to an integer, so the given default, 4, comes back and one error is
    // logged; it is not cut to 1. The same text converts to a double without trouble below.
    EXPECT_EQ(GetMetadataValue<std::int32_t>("half", 4), 4);
    ASSERT_EQ(logs_.Count(LogType::Error), 1);
    EXPECT_THAT(logs_.messages(LogType::Error)[0], ::testing::StartsWith(Line("GetMetadataValue converting error: ")));
    EXPECT_EQ(GetMetadataValue<double>("half", 0), 1.5);

    EXPECT_FALSE(HasMetadataKey("fresh"));
    // Setting an absent key adds it. Setting "count" changes the value that reads return, so the
    // duplicate further down does not hide the new one.
    SetMetadataValue("fresh", "yes");
    EXPECT_TRUE(HasMetadataKey("fresh"));
    SetMetadataValue("count", "9");
    EXPECT_EQ(GetMetadataValueRaw("count"), "9");
    EXPECT_EQ(GetMetadataValueRaw("fresh"), "yes");
}

TEST_F(FennetTest, WithoutANetworksSystemTheFacadeGivesEmptyAnswers) {
    EXPECT_FALSE(HasMetadataKey("show_type"));
    EXPECT_EQ(GetMetadataValueRaw("show_type"), std::nullopt);
    // With no system to hold it the value is dropped without being kept for later, so the key is
    // still absent afterwards.
    SetMetadataValue("show_type", "1");
    EXPECT_FALSE(HasMetadataKey("show_type"));
    EXPECT_TRUE(SupportedAdsTypes().empty());
    EXPECT_TRUE(SupportedAdsNetworks().empty());
    EXPECT_TRUE(GetSupportedAdsNetworksForType("video").empty());
    // An id of -1 with an empty name means "no network", whether the type is asked for by name or
    // by number; callers must check for it before using the result.
    EXPECT_EQ(NextAdNetworkForType("video"), (Ads::SupportedAdsNetwork{-1, ""}));
    EXPECT_EQ(NextAdNetworkForType(10), (Ads::SupportedAdsNetwork{-1, ""}));
    EXPECT_FALSE(IsAdTypeSupported("video"));
    EXPECT_FALSE(IsAdNetworkSupported("first"));
    ContentAsset asset;
    EXPECT_FALSE(GetAsset("a", asset));
    EXPECT_FALSE(CrossPromoInitialized());
    // A null pointer is the answer before the start-up, so the result has to be checked before it
    // is dereferenced.
    EXPECT_EQ(GetPromoData(), nullptr);
    EXPECT_TRUE(
        logs_.Contains(LogType::Error, Line("Couldn't access CrossPromoManager, probably Fennet is not initialized!")));
}

}  // namespace
}  // namespace Fennet
