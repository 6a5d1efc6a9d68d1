// The API connector: routes, GETs by route against a local server, JSON answers, second sends, argument
// errors and the blocking send.
#include "platform/runtime/Exceptions.h"
#include "platform/runtime/TypeRegistry.h"
#include "platform/testing/LocalHttpServer.h"
#include "platform/testing/LogCapture.h"
#include "platform/testing/TestHost.h"
#include "sdk/crosspromo/apiconnector/ApiGetRequest.h"
#include "sdk/crosspromo/apiconnector/JsonApiGetRequest.h"
#include "sdk/crosspromo/apiconnector/Route.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace Networking = Vantorin::CrossPromo::WaterfallSource::ApiConnector::Networking;
using Engine::Testing::LogCapture;
using Networking::ApiGetRequest;
using Networking::JsonApiGetRequest;
using Networking::Route;

// Named, not anonymous: coroutine frames over these types need linkage.
namespace ApiConnectorTests {

// The record that the JSON tests read answers into. Its fields are bound by name in
// RegisterWhitelist, so a renamed key has to change there and in the server's answers.
struct Whitelist {
    std::string productId;
    int count = 0;
};

// SetUp calls this before each fixture test, since JsonApiGetRequest reads into a type the
// registry has to know.
void RegisterWhitelist() {
    Engine::TypeRegistry::Instance().RegisterAssembly("Tests.ApiConnector", [](Engine::TypeRegistry::Unit& unit) {
        unit.Class<Whitelist>("Tests.ApiConnector.Whitelist")
            .Field("productId", &Whitelist::productId)
            .Field("count", &Whitelist::count);
    });
}

TEST(ApiConnectorRouteTest, MarkersAreReplacedByTheirValuesAndAMarkerWithoutAValueFailsTheBuild) {
    struct Case {
        const char* pattern;
        std::map<std::string, std::string> parameters;
        const char* built;  // null: the build fails
    };
    const Case cases[] = {
        {"api/Whitelists/{productId}", {{"{productId}", "x"}}, "api/Whitelists/x"},
        {"api/Whitelists/{productId}", {}, nullptr},
        {"api/{a}/{a}-{b_2}", {{"{a}", "one"}, {"{b_2}", "two"}}, "api/one/one-two"},
        // Not markers: empty, other characters, unclosed; a value is not searched again.
        {"api/{}/{a-b}/{open", {}, "api/{}/{a-b}/{open"},
        {"api/{id}", {{"{id}", "{id}"}}, "api/{id}"},
        {"api/plain", {}, "api/plain"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        // Built outside EXPECT_THROW, so the test also holds that an unfilled marker passes the
        // constructor and fails only in Build.
        const Route route(c.pattern, c.parameters);
        if (!c.built) {
            EXPECT_THROW((void)route.Build(), std::out_of_range);
            // Leaves before the comparisons below, which would read the null expectation as a
            // string.
            continue;
        }
        EXPECT_EQ(route.Build(), c.built);
        EXPECT_EQ(route.ToString(), c.built);
    }
    EXPECT_EQ(Route("api/Whitelists").Build(), "api/Whitelists");
}

// A local server answering "/api/Whitelists/x" with a record, "/api/cut" with half of one and every
// other path with 404; it records the paths and the accept headers it saw.
class ApiConnectorTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterWhitelist();
        server_.server().Get(R"(/api/.*)", [this](const httplib::Request& request, httplib::Response& response) {
            {
                // The handler runs on the server's thread while the test reads on its own, so both
                // lists are guarded by the mutex. The braces release it before the answer is
                // built.
                std::lock_guard lock(mutex_);
                paths_.push_back(request.path);
                accepts_.push_back(request.get_header_value("accept"));
            }
            if (request.path == "/api/Whitelists/x") {
                response.set_content(R"({"productId": "x", "count": 3})", "application/json");
            } else if (request.path == "/api/cut") {
                // Sent with a success status, so the exchange itself succeeds and only the parse
                // of the body fails.
                response.set_content(R"({"productId": "x", "cou)", "application/json");
            } else {
                response.status = 404;
            }
        });
        server_.Start();
    }

    // Carries no closing slash, since ApiGetRequest puts its own between address and route.
    std::string Base() const { return server_.Url(""); }
    static Route Whitelists(const std::string& id) {
        return Route("api/Whitelists/{productId}", {{"{productId}", id}});
    }
    // The exchange runs on a real thread: frames until it is done, waiting for it a little.
    void StepUntilDone(const ApiGetRequest& request) {
        // Bounded so that a hung exchange fails the test and does not block it: 50000 rounds of at
        // least 100 microseconds give it five seconds or more.
        for (int i = 0; i < 50000 && !request.IsDone(); ++i) {
            host_.Step(1, 0.0f);
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        // In a helper this ends only the helper; the calling test goes on to its own checks.
        ASSERT_TRUE(request.IsDone());
        // IsDone reads the web request directly and can turn true before the coroutines awaiting
        // it have resumed. The extra frames let them run, so callers can check tasks, callbacks
        // and HasSucceeded straight afterwards.
        host_.Step(2);
    }
    std::vector<std::string> Paths() {
        std::lock_guard lock(mutex_);
        return paths_;
    }
    std::vector<std::string> Accepts() {
        std::lock_guard lock(mutex_);
        return accepts_;
    }

    Engine::Testing::TestHost host_;
    LogCapture log_;
    Engine::Testing::LocalHttpServer server_;
    std::mutex mutex_;
    std::vector<std::string> paths_, accepts_;
};

TEST_F(ApiConnectorTest, AGetGoesToTheBaseAddressSlashAndTheRouteAndASecondSendChangesNothing) {
    ApiGetRequest request(Base(), Whitelists("x"));
    EXPECT_FALSE(request.IsSent());
    EXPECT_FLOAT_EQ(request.Progress(), 0.0f);
    auto sending = request.SendAsync();
    // True without a frame, because the operation is stored before SendAsync first waits.
    EXPECT_TRUE(request.IsSent());
    StepUntilDone(request);
    ASSERT_TRUE(sending.IsCompletedSuccessfully());
    EXPECT_TRUE(request.HasSucceeded());
    EXPECT_EQ(request.ResponseCode(), 200);
    EXPECT_FLOAT_EQ(request.Progress(), 1.0f);
    EXPECT_EQ(request.Error(), std::nullopt);
    EXPECT_EQ(request.DownloadHandlerError(), std::nullopt);
    EXPECT_EQ(Paths(), std::vector<std::string>{"/api/Whitelists/x"});
    EXPECT_TRUE(log_.Contains("[ApiConnector] Api get request succeeded with code 200. Full Url: " + Base() +
                              "/api/Whitelists/x."))
        << log_.Text();

    auto again = request.SendAsync();
    // The refused send returns a finished task, so awaiting it tells nothing about the first
    // exchange.
    EXPECT_TRUE(again.IsCompletedSuccessfully());
    EXPECT_TRUE(
        log_.Contains("[ApiConnector] Request has already been sent. To see if the request has been finished check "
                      "IsDone property."));
    EXPECT_TRUE(request.HasSucceeded());
    // A second callback send is refused too, and answers at once since the first has finished.
    int calls = 0;
    request.Send([&](Engine::Net::EngineWebRequest& sent) {
        ++calls;
        EXPECT_EQ(sent.responseCode(), 200);
    });
    // Checked before the next frame: the callback ran inside Send itself.
    EXPECT_EQ(calls, 1);
    host_.Step(3);
    // One path over three sends: neither repeat reached the server.
    EXPECT_EQ(Paths().size(), 1u);
}

TEST_F(ApiConnectorTest, AnErrorStatusOrNoServerFailsTheRequestWithItsLine) {
    JsonApiGetRequest<Whitelist> missing(Base(), Whitelists("gone"));
    auto answer = missing.SendAsync();
    StepUntilDone(missing);
    ASSERT_TRUE(answer.IsCompletedSuccessfully());
    // Null because HasSucceeded is false, in which case the body is not parsed at all.
    EXPECT_EQ(answer.Result(), nullptr);
    EXPECT_FALSE(missing.HasSucceeded());
    EXPECT_EQ(missing.ResponseCode(), 404);
    EXPECT_TRUE(
        log_.Contains("[ApiConnector] The request succeeded in communicating with the server, but received an error "
                      "defined by connection "
                      "protocol. Error: The requested URL returned error: 404."))
        << log_.Text();
    EXPECT_FALSE(log_.Contains("Api get request succeeded"));

    // A port where nothing listens any more.
    int port = 0;
    {
        Engine::Testing::LocalHttpServer closed;
        closed.Start();
        port = closed.port();
    }
    // The task is dropped, as the exchange runs on without it and StepUntilDone polls the request.
    ApiGetRequest unreachable("http://127.0.0.1:" + std::to_string(port), Route("api/x"));
    (void)unreachable.SendAsync();
    StepUntilDone(unreachable);
    EXPECT_FALSE(unreachable.HasSucceeded());
    EXPECT_TRUE(unreachable.Error().has_value());
    EXPECT_TRUE(log_.Contains("[ApiConnector] A connection error occured during a network call. Error: " +
                              unreachable.Error().value_or("")));
}

TEST_F(ApiConnectorTest, AJsonRequestAsksForJsonAndReadsOnlyAWholeAnswer) {
    JsonApiGetRequest<Whitelist> request(Base(), Whitelists("x"));
    EXPECT_EQ(request.Data(), nullptr);
    auto answer = request.SendAsync();
    StepUntilDone(request);
    ASSERT_TRUE(answer.IsCompletedSuccessfully());
    ASSERT_NE(answer.Result(), nullptr);
    EXPECT_EQ(answer.Result()->productId, "x");
    EXPECT_EQ(answer.Result()->count, 3);
    // Data parses the kept body anew on each call, so values are compared and not pointers.
    EXPECT_EQ(request.Data()->count, 3);

    // A callback send, with an additional header that replaces the accept header.
    JsonApiGetRequest<Whitelist> replaced(Base(), Whitelists("x"), {{"accept", "text/plain"}, {"x-probe", "1"}});
    std::shared_ptr<Whitelist> received;
    // Tells a callback given null from one that never ran.
    bool called = false;
    replaced.Send([&](std::shared_ptr<Whitelist> data) {
        called = true;
        received = std::move(data);
    });
    StepUntilDone(replaced);
    EXPECT_TRUE(called);
    EXPECT_TRUE(replaced.HasSucceeded());
    ASSERT_NE(received, nullptr);
    EXPECT_EQ(received->productId, "x");
    // One entry per request, in the order they were sent; the cut request below would add a third.
    EXPECT_EQ(Accepts(), (std::vector<std::string>{"application/json", "text/plain"}));

    // Half an object is no record.
    JsonApiGetRequest<Whitelist> cut(Base(), Route("api/cut"));
    auto cutAnswer = cut.SendAsync();
    StepUntilDone(cut);
    // Success speaks of the exchange alone; a body that does not parse gives null data with
    // HasSucceeded still true.
    EXPECT_TRUE(cut.HasSucceeded());
    EXPECT_EQ(cutAnswer.Result(), nullptr);
    EXPECT_TRUE(log_.Contains("[ApiConnector] The answer is not one complete JSON object.")) << log_.Text();
}

TEST_F(ApiConnectorTest, MissingCallbacksAndANegativeTimeoutAreArgumentErrors) {
    ApiGetRequest request(Base(), Whitelists("x"));
    try {
        // nullptr becomes an empty std::function, which Send refuses before anything is sent.
        request.Send(nullptr);
        ADD_FAILURE() << "no error";
    } catch (const Engine::ArgumentException& error) {
        EXPECT_STREQ(error.what(), "Cannot be null:requestCallback");
    }
    JsonApiGetRequest<Whitelist> json(Base(), Whitelists("x"));
    try {
        json.Send(nullptr);
        ADD_FAILURE() << "no error";
    } catch (const Engine::ArgumentException& error) {
        // The name differs from the base class's requestCallback: the JSON send checks its own
        // argument before wrapping it in a lambda, which would never count as empty.
        EXPECT_STREQ(error.what(), "Cannot be null:callback");
    }
    EXPECT_FALSE(request.IsSent());
    EXPECT_FALSE(json.IsSent());

    request.SetTimeout(5);
    EXPECT_EQ(request.Timeout(), 5);
    try {
        request.SetTimeout(-1);
        ADD_FAILURE() << "no error";
    } catch (const Engine::ArgumentOutOfRangeException& error) {
        EXPECT_EQ(error.ParamName(), "value");
    }
    EXPECT_EQ(request.Timeout(), 5);
}

TEST_F(ApiConnectorTest, ABlockingSendFinishesBeforeItReturnsWithoutAFrame) {
    JsonApiGetRequest<Whitelist> request(Base(), Whitelists("x"));
    // Has to be set before sending, since SendAsync reads it once and hands it to FinishSend.
    request.BlockThread = true;
    auto answer = request.SendAsync();
    // No host step came before this, so completion cannot have depended on a frame.
    EXPECT_TRUE(request.IsDone());
    ASSERT_TRUE(answer.IsCompletedSuccessfully());
    ASSERT_NE(answer.Result(), nullptr);
    EXPECT_EQ(answer.Result()->count, 3);
    EXPECT_TRUE(request.HasSucceeded());
    // The completion the exchange posted for a later frame changes nothing.
    host_.Step(3);
    EXPECT_TRUE(request.HasSucceeded());
    // A count of one shows that the later frames did not report the outcome again.
    EXPECT_EQ(log_.Count("[ApiConnector] Api get request succeeded with code 200. Full Url: " + Base() +
                         "/api/Whitelists/x."),
              1);
}

TEST_F(ApiConnectorTest, ARequestDestroyedWhileItWaitsNeverCallsBack) {
    // Lives outside the inner block, so the reference in the callback would still be valid if a
    // late call came.
    bool called = false;
    {
        ApiGetRequest request(Base(), Whitelists("x"));
        request.Send([&](Engine::Net::EngineWebRequest&) { called = true; });
    }
    // At least 100 ms of frames give a late completion time to arrive; without them the check
    // would pass too early.
    for (int i = 0; i < 100; ++i) {
        host_.Step(1, 0.0f);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_FALSE(called);
}

}  // namespace ApiConnectorTests
