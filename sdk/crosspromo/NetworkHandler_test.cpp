// Cross-promotion's network handler against a local server and a closed port, on the fake clock: the
// retry windows of the POST and the GET, the single-attempt POST, the offline flag and the replay of
// held addresses.
#include "platform/core/Time.h"
#include "platform/net/NetworkReachability.h"
#include "platform/runtime/Exceptions.h"
#include "platform/testing/LocalHttpServer.h"
#include "platform/testing/LogCapture.h"
#include "platform/testing/TestHost.h"
#include "sdk/crosspromo/CachedRequests.h"
#include "sdk/crosspromo/CrossPromoTypes.h"
#include "sdk/crosspromo/CrossPromoWaterfallQuery.h"
#include "sdk/crosspromo/HttpClient.h"
#include "sdk/crosspromo/NetworkHandler.h"
#include "sdk/foundation/core/Core.h"
#include "sdk/foundation/core/EngineBehaviourHostService.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <mutex>
#include <thread>

namespace CrossPromoNetworkTests {

using namespace std::chrono_literals;
using namespace Vantorin::CrossPromo;
using Engine::LogType;
using Engine::Testing::LogCapture;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Negative, so it cannot be mistaken for an HTTP status in a script.
constexpr int Stall = -1;  // the server holds the answer past the client's time-out

// The clock the handler measures its windows on, so attempt times can be compared with its
// constants directly.
double Now() { return Engine::Time::realtimeSinceStartupAsDouble(); }

// A server whose answers are scripted per path (the last entry repeats) and which counts its hits.
class ScriptedServer {
public:
    // One function serves GET and POST on any path. Both routes are set before Start, so no
    // request can arrive without a handler.
    ScriptedServer() {
        auto handle = [this](const httplib::Request& request, httplib::Response& response) {
            Answer(request, response);
        };
        server_.server().Get(".*", handle);
        server_.server().Post(".*", handle);
        server_.Start();
    }
    // Lets go of requests still held at Stall; their handler threads would otherwise go on waiting
    // at the gate.
    ~ScriptedServer() { gate_.Open(); }

    // Replaces the path's script but leaves its hit count, so a path used before does not start
    // again at the first entry. The lock is needed because answers are made on the server's
    // threads.
    void Script(const std::string& path, std::vector<int> statuses) {
        std::lock_guard lock(mutex_);
        scripts_[path] = std::move(statuses);
    }
    // Looks up with find, so asking about a path never requested gives 0 and adds no entry.
    int Hits(const std::string& path) const {
        std::lock_guard lock(mutex_);
        const auto found = hits_.find(path);
        return found == hits_.end() ? 0 : found->second;
    }
    std::string Url(const std::string& path = "/") const { return server_.Url(path); }

private:
    // Picks the answer by the path's hit number. With {500, 503, 200} hits 0, 1 and 2 get those
    // statuses in turn, and hit 3 is held to index 2, so it gets 200 again.
    void Answer(const httplib::Request& request, httplib::Response& response) {
        int status = 200;
        {
            std::lock_guard lock(mutex_);
            // Counted before any stall, so a request the client gives up on is still a hit.
            const int hit = hits_[request.path]++;
            // A path without a script gets an empty one here and keeps the default 200.
            const auto& script = scripts_[request.path];
            if (!script.empty())
                status = script[std::min<std::size_t>(static_cast<std::size_t>(hit), script.size() - 1)];
        }
        // Waits after the mutex is released; held under it, the stall would block Hits and each
        // other request too.
        if (status == Stall) {
            gate_.Wait();
            // Stall is no valid status, so the late answer goes out as a plain 200.
            status = 200;
        }
        response.status = status;
        // The target has no script in these tests and is counted under its own path, so following
        // the redirect would not add a hit to the first one.
        if (status == 302) response.set_header("Location", "/landing");
        // A 204 answer carries no body. The others name their status, which lets tests tell from
        // the text which answer came through.
        if (status != 204) response.set_content("answer " + std::to_string(status), "application/json");
    }

    Engine::Testing::LocalHttpServer server_;
    Engine::Testing::HandlerGate gate_;
    mutable std::mutex mutex_;
    std::map<std::string, int> hits_;
    std::map<std::string, std::vector<int>> scripts_;
};

// Puts the process-wide state, meaning the offline flag, the client's time-out and the registered
// services, into a known condition before each test and resets it afterwards, so that tests do not
// depend on their order.
class CrossPromoNetworkTest : public ::testing::Test {
protected:
    CrossPromoNetworkTest() {
        RegisterCrossPromoTypes();
        Vantorin::Core::ResetForTests();
        hostService_->Initialize();
        // Replays are started through this service; without it the handler only logs a warning and
        // held addresses stay held.
        Vantorin::Core::SetServices({hostService_});
        NetworkHandler::SetOffline(false);
        // A stalled request costs real time, since the client must really time out; one second
        // keeps that short.
        NetworkHandler::Client().timeoutSeconds = 1;
        // The counter covers all requests of the process, so the test starts from its present
        // value and not from zero.
        seenStarts_ = HttpClient::StartedRequests();
        start_ = Now();
    }
    ~CrossPromoNetworkTest() override {
        // Other tests in the process use the same client, so the shortened time-out must not stay.
        NetworkHandler::Client().timeoutSeconds = 30;
        NetworkHandler::SetOffline(false);
        if (hostService_->IsInitialized()) hostService_->Deinitialize();
        Vantorin::Core::ResetForTests();
    }

    // Advances the real-time clock by `seconds` in frames of `delta`. While an exchange is on the wire
    // the clock stands still (empty frames), so every wait is measured on the clock alone.
    void Run(double seconds, float delta = 0.01f) {
        const double end = Now() + seconds;
        // The bound turns an exchange that never ends into a failed test instead of an endless
        // loop.
        for (int guard = 0; guard < 3'000'000; ++guard) {
            // Looks before every frame, so an attempt is dated to within about one frame of its
            // start.
            NoteStarts();
            if (HttpClient::ActiveRequests() > 0) {
                host_.Step(1, 0.0f);
                // The clock is held still, but the network needs real time to get on; the short
                // sleep gives it some without spinning.
                std::this_thread::sleep_for(200us);
                continue;
            }
            // Reached only with nothing on the wire, so Run does not return in the middle of an
            // exchange. The small margin absorbs rounding from adding up many deltas.
            if (Now() >= end - 1e-9) return;
            host_.Step(1, delta);
        }
        FAIL() << "the network never answered";
    }
    // Adds one entry for each request started since the last look and dates them all to the
    // present moment; two starts within one frame get the same time.
    void NoteStarts() {
        for (; seenStarts_ < HttpClient::StartedRequests(); ++seenStarts_) attempts_.push_back(Now() - start_);
    }
    // Attempt times from the test's start, as seen by the client.
    std::vector<double> Attempts() {
        NoteStarts();
        return attempts_;
    }
    // Nothing listens on the port, so connecting is refused at once: the missing-connection case
    // without any wait for a time-out.
    static std::string ClosedServer() {
        return "http://127.0.0.1:" + std::to_string(Engine::Testing::UnusedLocalPort());
    }

    Vantorin::CrossPromo::WaterfallSource::CrossPromoWaterfallQuery Query() const {
        Vantorin::CrossPromo::WaterfallSource::CrossPromoWaterfallQuery query;
        query.productId = "com.vantorin.tollmere";
        query.queueName = "default";
        return query;
    }

    Engine::Testing::TestHost host_;
    std::shared_ptr<Vantorin::Engine::EngineBehaviourHostService> hostService_ =
        std::make_shared<Vantorin::Engine::EngineBehaviourHostService>();
    ScriptedServer server_;
    int seenStarts_ = 0;
    double start_ = 0;
    std::vector<double> attempts_;
};

// Compares only as many attempts as are expected and lets further ones pass, so a test that needs
// an exact count checks it separately. The size check comes first because the loop indexes by the
// expected length.
void ExpectTimes(const std::vector<double>& actual, const std::vector<double>& expected, double tolerance) {
    ASSERT_GE(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(actual[i], expected[i], tolerance);
    }
}

// ---- retrying POST ----

TEST_F(CrossPromoNetworkTest, APostWithoutConnectionRetriesInCyclesUntilCancelled) {
    LogCapture log;
    auto handler = NetworkHandler::Create();
    auto task = handler->SendJsonPostAsync(ClosedServer(), "/api/runtime/queue", Query(), "[CPWaterfallSource]");
    // Stops between the third attempt of the second cycle, at 63 s, and the fourth, due at 65 s.
    Run(64.0);
    EXPECT_FALSE(task.IsCompleted());
    EXPECT_TRUE(NetworkHandler::Offline());
    // Waits of 0.5, 1, 2, 4 and 8 s lead to 15.5 s. The next wait ends at 31.5 s, past the window;
    // 30 s of cool-off give 61.5 s, where the delay starts again at 0.5 s.
    ExpectTimes(Attempts(), {0, 0.5, 1.5, 3.5, 7.5, 15.5, 61.5, 62.0, 63.0}, 0.1);
    EXPECT_EQ(log.Count("[CPWaterfallSource] Could not retrieve data from the server after 6 attempts. Waiting 30 "
                        "seconds to try again."),
              1);
    // Six attempts in the first cycle and three in the second.
    EXPECT_EQ(log.Count("[CPWaterfallSource] No connection to the server."), 9);
    EXPECT_TRUE(log.Contains("/api/runtime/queue on retry attempt 2."));
    EXPECT_TRUE(log.Contains("[CPWaterfallSource] Sent at http://127.0.0.1:"));

    handler->CancelRequests();
    // The cancel comes at 64 s, but the running cycle goes on until 93 s and cools off until 123
    // s. Only then is the flag read, so the run must go past that point.
    Run(60.0);
    ASSERT_TRUE(task.IsCompleted());
    EXPECT_FALSE(task.Result().has_value());
    EXPECT_EQ(log.Count("[CPWaterfallSource] The request has been cancelled."), 1);
}

TEST_F(CrossPromoNetworkTest, ReturnEarlyEndsAPostAtTheFirstMissingConnection) {
    LogCapture log;
    auto task = NetworkHandler::Create()->SendJsonPostAsync(ClosedServer(), "/api/runtime/queue", Query(),
                                                            "[CPWaterfallSource]", true);
    // Shorter than the first retry delay of 0.5 s, so the task must end on its first attempt to be
    // complete here.
    Run(0.1);
    ASSERT_TRUE(task.IsCompleted());
    EXPECT_FALSE(task.Result().has_value());
    EXPECT_EQ(Attempts().size(), 1u);
    EXPECT_EQ(log.Count("[CPWaterfallSource] No connection to the server."), 1);
}

TEST_F(CrossPromoNetworkTest, APostThatAlwaysMeetsAServerErrorGivesUpAfterTheLongWindow) {
    server_.Script("/api/runtime/queue", {500});
    LogCapture log;
    auto task = NetworkHandler::Create()->SendJsonPostAsync(server_.Url(), "/api/runtime/queue", Query(),
                                                            "[CPWaterfallSource]");
    // The handler gives up at about 2047.5 s, just inside this run. The coarser frame keeps the
    // number of steps down.
    Run(2100.0, 0.1f);
    ASSERT_TRUE(task.IsCompleted());
    EXPECT_FALSE(task.Result().has_value());
    EXPECT_EQ(server_.Hits("/api/runtime/queue"), 12);
    // Each wait ends on a 0.1 s frame, so it can run over by up to a frame, and that adds up over
    // eleven waits; hence the wide tolerance.
    ExpectTimes(Attempts(), {0, 0.5, 1.5, 3.5, 7.5, 15.5, 31.5, 63.5, 127.5, 255.5, 511.5, 1023.5}, 1.5);
    EXPECT_EQ(log.Count("[CPWaterfallSource] Could not retrieve data from the server after 12 attempts. No further "
                        "attempts will be made."),
              1);
    EXPECT_TRUE(log.Contains(
        LogType::Error,
        "[CPWaterfallSource] Request failed with status code 500. This failure is eligible for retry attempts. "
        "Request sent:{\"productId\":\"com.vantorin.tollmere\""));
    EXPECT_TRUE(log.Contains("Response received:answer 500. Waiting 0.5 seconds to retry."));
    // A 500 is still an answer, so the server counts as reached.
    EXPECT_FALSE(NetworkHandler::Offline());
}

TEST_F(CrossPromoNetworkTest, APostEndsAtOnceOnAnAnswerNotWorthRetrying) {
    struct Case {
        int status;
        std::optional<std::string> result;
        const char* line;
    };
    const Case cases[] = {
        {404, std::nullopt,
         "[CPWaterfallSource] Request failed with status code 404. No retry attempts will be made. Request "
         "sent:{\"productId\""},
        {204, std::nullopt, "[CPWaterfallSource] Queue request was successful, but no content has been received."},
        {200, std::string("answer 200"), "[CPWaterfallSource] JSON RESPONSE answer 200"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        const std::string path = "/q" + std::to_string(c.status);
        server_.Script(path, {c.status});
        // Starts from true, so the false at the end shows that the answer itself cleared the flag.
        NetworkHandler::SetOffline(true);
        LogCapture log;
        auto task = NetworkHandler::Create()->SendJsonPostAsync(server_.Url(), path, Query(), "[CPWaterfallSource]");
        Run(0.1);
        ASSERT_TRUE(task.IsCompleted());
        EXPECT_EQ(task.Result(), c.result);
        EXPECT_EQ(server_.Hits(path), 1);
        EXPECT_TRUE(log.Contains(c.line)) << log.Text();
        EXPECT_FALSE(NetworkHandler::Offline());
    }
}

TEST_F(CrossPromoNetworkTest, AStalledServerIsTheTimeOutCaseAndSetsOffline) {
    server_.Script("/api/runtime/queue", {Stall});
    LogCapture log;
    auto task = NetworkHandler::Create()->SendJsonPostAsync(server_.Url(), "/api/runtime/queue", Query(),
                                                            "[CPWaterfallSource]", true);
    // Only 0.1 s passes on the fake clock, yet the call lasts through the real time-out, because
    // Run does not return while the request is active.
    Run(0.1);
    ASSERT_TRUE(task.IsCompleted());
    EXPECT_FALSE(task.Result().has_value());
    EXPECT_TRUE(NetworkHandler::Offline());
    // The retrying POST logs a time-out as information, while the GET logs it as a warning.
    EXPECT_TRUE(log.Contains(LogType::Log, "[CPWaterfallSource] The request has timed out."));
}

TEST_F(CrossPromoNetworkTest, ABadBaseAddressFailsThePost) {
    auto task = NetworkHandler::Create()->SendJsonPostAsync("queue.example", "/api/runtime/queue", Query(), "[CP]");
    // Already faulted without a single frame: the address is checked during the call, before
    // anything goes out.
    ASSERT_TRUE(task.IsFaulted());
    EXPECT_THROW(std::rethrow_exception(task.Exception()), Engine::FormatException);
    // The old path goes and the query stays. The second address shows that the port is kept and a
    // missing leading slash is supplied.
    EXPECT_EQ(NetworkHandler::BuildAddress("https://q.example/old/path?k=1", "/api/runtime/queue"),
              "https://q.example/api/runtime/queue?k=1");
    EXPECT_EQ(NetworkHandler::BuildAddress("http://q.example:8080", "api/runtime/MoreGamesQueue"),
              "http://q.example:8080/api/runtime/MoreGamesQueue");
}

// ---- single-attempt POST ----

TEST_F(CrossPromoNetworkTest, TheSingleAttemptPostReportsEachOutcomeAndNeverTouchesOffline) {
    struct Case {
        int status;
        std::optional<std::string> result;
        LogType type;
        const char* line;
    };
    // For 204 the single attempt gives an empty text, where the retrying POST gives none. A null
    // line means that no log text is checked.
    const Case cases[] = {
        {200, std::string("answer 200"), LogType::Log, nullptr},
        {204, std::string(), LogType::Log, nullptr},
        {404, std::nullopt, LogType::Error, "[CP] Request failed due to request error answer 404 Status code 404"},
        {500, std::nullopt, LogType::Warning, "[CP] Request failed due to server error answer 500 Status code 500"},
    };
    // Run with both starting values: with one alone, a call that set the flag to that same value
    // would go unnoticed.
    for (const bool offline : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.status);
            const std::string path = "/single" + std::to_string(c.status);
            server_.Script(path, {c.status});
            NetworkHandler::SetOffline(offline);
            LogCapture log;
            auto task = NetworkHandler::Create()->SendJsonPostAsyncNoRetries(server_.Url(), path, Query(), "[CP]");
            Run(0.1);
            ASSERT_TRUE(task.IsCompleted());
            EXPECT_EQ(task.Result(), c.result);
            if (c.line) {
                EXPECT_TRUE(log.Contains(c.type, c.line)) << log.Text();
            }
            EXPECT_EQ(NetworkHandler::Offline(), offline);
        }
    }
    LogCapture log;
    // A refused connection gives no result but no fault either, and even this outcome leaves the
    // flag alone.
    auto refused = NetworkHandler::Create()->SendJsonPostAsyncNoRetries(ClosedServer(), "/q", Query(), "[CP]");
    Run(0.1);
    ASSERT_TRUE(refused.IsCompleted());
    EXPECT_FALSE(refused.Result().has_value());
    EXPECT_EQ(log.Count("[CP] No connection to the server."), 1);
    EXPECT_TRUE(NetworkHandler::Offline());  // left as the last case set it
}

// ---- GET ----

TEST_F(CrossPromoNetworkTest, AGetRetriesServerErrorsAndEndsAtOnceOnOtherAnswers) {
    struct Case {
        const char* path;
        std::vector<int> script;
        bool result;
        int hits;
    };
    // The first script is answered at 0, 0.5 and 1.5 s, so the 2 s run below covers its third
    // attempt. A 302 counts as success, because the GET takes any status below 400.
    const Case cases[] = {
        {"/get-5xx", {500, 503, 200}, true, 3},
        {"/get-404", {404}, false, 1},
        {"/get-200", {200}, true, 1},
        {"/get-302", {302}, true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        server_.Script(c.path, c.script);
        attempts_.clear();
        start_ = Now();
        auto task = NetworkHandler::Create()->SendGetAsync(server_.Url(c.path), "[CP]");
        Run(2.0);
        ASSERT_TRUE(task.IsCompleted());
        EXPECT_EQ(task.Result(), c.result);
        EXPECT_EQ(server_.Hits(c.path), c.hits);
    }
}

// Two handlers take turns: one times out and sets the flag, then the other's answer clears it,
// although the first is still waiting to retry.
TEST_F(CrossPromoNetworkTest, OfflineFollowsTheLastOutcomeOfAnyHandler) {
    server_.Script("/stalls", {Stall});
    LogCapture log;
    auto stalled = NetworkHandler::Create();
    auto first = stalled->SendGetAsync(server_.Url("/stalls"), "[CP]");
    Run(0.1);
    EXPECT_TRUE(NetworkHandler::Offline());
    EXPECT_TRUE(log.Contains(LogType::Warning, "[CP] The request has timed out."));
    // The address is held after the first failed attempt, while its own retries are still to come.
    EXPECT_TRUE(stalled->cachedRequests.Contains(server_.Url("/stalls")));

    auto other = NetworkHandler::Create()->SendGetAsync(server_.Url("/fine"), "[CP]");
    Run(0.1);
    ASSERT_TRUE(other.IsCompleted());
    EXPECT_TRUE(other.Result());
    EXPECT_FALSE(NetworkHandler::Offline());
    stalled->CancelRequests();
}

TEST_F(CrossPromoNetworkTest, AnAddressWhoseOwnRetryGotThroughIsNotSentAgainButOtherHeldOnesAre) {
    // The first attempt times out and is held, and the retry 0.5 s later gets the 200.
    server_.Script("/impression-a", {Stall, 200});
    auto handler = NetworkHandler::Create();
    // Put in by hand, as if an earlier GET had failed; only a replay can bring it to the server.
    handler->cachedRequests.AddRequest(server_.Url("/impression-b"));
    LogCapture log;
    auto task = handler->SendGetAsync(server_.Url("/impression-a"), "[CP]");
    Run(3.0);
    ASSERT_TRUE(task.IsCompleted());
    EXPECT_TRUE(task.Result());
    // The time-out and the retry make two hits; a replay of the same address would have made a
    // third.
    EXPECT_EQ(server_.Hits("/impression-a"), 2);
    EXPECT_EQ(server_.Hits("/impression-b"), 1);
    EXPECT_EQ(handler->cachedRequests.Count(), 0);
    EXPECT_FALSE(log.Contains("[Cached]")) << log.Text();  // the replay went through without a line
}

// The answer from "/fine" starts the replay of the closed address. That replay is an ordinary GET,
// so its failed connection puts the address back into the set it was just taken from.
TEST_F(CrossPromoNetworkTest, AReplayThatFailsAgainIsLoggedUnderItsOwnPrefixAndHeldOnceMore) {
    auto handler = NetworkHandler::Create();
    const std::string closed = ClosedServer() + "/impression";
    handler->cachedRequests.AddRequest(closed);
    LogCapture log;
    auto task = handler->SendGetAsync(server_.Url("/fine"), "[CP]");
    Run(0.2);
    ASSERT_TRUE(task.IsCompleted());
    EXPECT_TRUE(log.Contains("[Cached] No connection to the server."));
    EXPECT_TRUE(handler->cachedRequests.Contains(closed));
    // The replay would otherwise go on retrying in cycles, since a missing connection alone does
    // not end a GET.
    handler->CancelRequests();
}

// Covers the limit, duplicates, removal and draining without a network, so it needs no fixture.
TEST(CrossPromoCachedRequestsTest, TheSetHoldsFifteenDistinctAddresses) {
    CachedRequests cached;
    // Sixteen different addresses are offered: the last is refused and no older one makes room for
    // it, as the checks on 14 and 15 show. Adding 0 again leaves the count at 15.
    for (int i = 0; i < 16; ++i) cached.AddRequest("https://t.example/" + std::to_string(i));
    cached.AddRequest("https://t.example/0");
    EXPECT_EQ(cached.Count(), 15);
    EXPECT_TRUE(cached.Contains("https://t.example/14"));
    EXPECT_FALSE(cached.Contains("https://t.example/15"));
    EXPECT_TRUE(cached.RemoveRequest("https://t.example/3"));
    // Removing it a second time reports false, so the result tells whether the address was held.
    EXPECT_FALSE(cached.RemoveRequest("https://t.example/3"));
    std::vector<std::string> drained;
    while (const auto url = cached.ConsumeRequest()) drained.push_back(*url);
    // Fifteen held less the one removed.
    EXPECT_EQ(drained.size(), 14u);
    EXPECT_EQ(drained.front(), "https://t.example/0");
    // An empty set gives no address, which is how a replay that finds nothing left knows to end.
    EXPECT_FALSE(cached.ConsumeRequest());
}

}  // namespace CrossPromoNetworkTests
