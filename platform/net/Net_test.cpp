// Web requests against a local server: answers, failures, headers, bodies, redirects and TLS validation.
#include "platform/net/EngineWebRequest.h"
#include "platform/net/HttpRequest.h"
#include "platform/net/WebClient.h"
#include "platform/runtime/Exceptions.h"
#include "platform/runtime/GZip.h"
#include "platform/testing/LocalHttpServer.h"
#include "platform/testing/TempFolder.h"
#include "platform/testing/TestHost.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <future>
#include <mutex>

namespace Engine::Net {
namespace {

using namespace std::chrono_literals;
using Testing::LocalHttpServer;

std::string Text(const std::vector<std::uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// Gives each test its own server with the routes below. gate_ is declared before server_ so that
// it is destroyed after it, because handlers of the server wait on the gate.
class NetTest : public ::testing::Test {
protected:
    NetTest() {
        server_.server().Get(
            "/hello", [](const httplib::Request&, httplib::Response& res) { res.set_content("hello", "text/plain"); });
        server_.server().Get("/missing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("no such page", "text/plain");
        });
        // Sends nothing until the gate opens, so a client here ends only by its own timeout or by
        // an abort.
        server_.server().Get("/stall", [this](const httplib::Request&, httplib::Response& res) {
            gate_.Wait();
            res.set_content("late", "text/plain");
        });
        server_.server().Get("/redirect",
                             [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/hello"); });
        // The body is packed whatever the client asked for, which lets a test see the raw bytes as
        // well as the decoded ones.
        server_.server().Get("/gzip", [](const httplib::Request&, httplib::Response& res) {
            auto packed = GZip::Compress(std::string_view("packed text"));
            res.set_content(std::string(packed.begin(), packed.end()), "text/plain");
            res.set_header("Content-Encoding", "gzip");
        });
        // Sends back the request line and those of the listed headers that arrived, one per line,
        // so a header that was not sent leaves no line.
        server_.server().Get("/echo", [](const httplib::Request& req, httplib::Response& res) {
            std::string text = req.method + " " + req.path;
            for (const char* name :
                 {"X-Custom", "User-Agent", "Authorization", "If-Modified-Since", "Connection", "Content-Type"})
                if (req.has_header(name)) text += "\n" + std::string(name) + ": " + req.get_header_value(name);
            res.set_content(text, "text/plain");
            res.set_header("X-Answer", "42");
        });
        server_.server().Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(req.get_header_value("Content-Type") + "|" + req.body, "text/plain");
        });
        // Bigger than curl's default receive buffer of 16 KB, so the body reaches the receiver in
        // several chunks.
        server_.server().Get("/big", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(200000, 'x'), "application/octet-stream");
        });
        Engine::Testing::AddTrickle(server_, "/trickle", gate_);
        server_.Start();
    }
    ~NetTest() override {
        // The gate opens first so that handlers still waiting on it can return before the server
        // is stopped.
        gate_.Open();
        server_.Stop();
    }

    Engine::Testing::HandlerGate gate_;
    LocalHttpServer server_;
};

// Takes HttpRequest through an answer, an error status with its page, a timeout and a refused
// connection. The last two must leave the response empty, which is how callers tell no answer from
// a bad one. Unusable URLs already fail in the constructor.
TEST_F(NetTest, BlockingRequestReadsAnswersAndTellsFailuresApart) {
    HttpRequest ok(server_.Url("/hello"));
    auto outcome = ok.GetResponse();
    ASSERT_TRUE(outcome.Ok()) << outcome.errorMessage;
    EXPECT_EQ(outcome.response->statusCode, 200);
    EXPECT_EQ(Text(outcome.response->body), "hello");
    EXPECT_EQ(ok.ResponseHeaders()->Get("content-TYPE"), "text/plain");

    HttpRequest missing(server_.Url("/missing"));
    outcome = missing.GetResponse();
    EXPECT_EQ(outcome.error, TransferError::HttpStatus);
    ASSERT_TRUE(outcome.response);
    EXPECT_EQ(outcome.response->statusCode, 404);
    EXPECT_EQ(Text(outcome.response->body), "no such page");

    HttpRequest slow(server_.Url("/stall"));
    slow.timeoutMs = 200;
    outcome = slow.GetResponse();
    EXPECT_EQ(outcome.error, TransferError::TimedOut);
    EXPECT_FALSE(outcome.response);
    EXPECT_NE(outcome.errorMessage.find("timed out"), std::string::npos) << outcome.errorMessage;

    HttpRequest refused("http://127.0.0.1:" + std::to_string(Testing::UnusedLocalPort()) + "/");
    outcome = refused.GetResponse();
    EXPECT_EQ(outcome.error, TransferError::ConnectionFailed);
    EXPECT_FALSE(outcome.response);
    EXPECT_FALSE(outcome.errorMessage.empty());

    EXPECT_THROW(HttpRequest("not a url"), FormatException);
    EXPECT_THROW(HttpRequest("file:///etc/hostname"), FormatException);
}

// The echo route shows what really went over the wire, so the typed fields are checked as header
// lines and not as stored values.
TEST_F(NetTest, BlockingRequestSendsTypedHeadersBodyAndDecodesOnRequest) {
    HttpRequest request(server_.Url("/echo"));
    request.userAgent = "Tollmere/1";
    // A UTC time has to come out in HTTP's date form: 5 March 2024, 10:20:30 becomes "Tue, 05 Mar
    // 2024 10:20:30 GMT", weekday included.
    request.ifModifiedSince = DateTime(2024, 3, 5, 10, 20, 30, DateTimeKind::Utc);
    request.keepAlive = false;
    request.headers.Set("X-Custom", "yes");
    request.headers.Set("Authorization", "Bearer t");
    auto outcome = request.GetResponse();
    ASSERT_TRUE(outcome.Ok()) << outcome.errorMessage;
    const std::string text = Text(outcome.response->body);
    EXPECT_NE(text.find("GET /echo"), std::string::npos);
    EXPECT_NE(text.find("X-Custom: yes"), std::string::npos);
    EXPECT_NE(text.find("User-Agent: Tollmere/1"), std::string::npos);
    EXPECT_NE(text.find("Authorization: Bearer t"), std::string::npos);
    EXPECT_NE(text.find("If-Modified-Since: Tue, 05 Mar 2024 10:20:30 GMT"), std::string::npos) << text;
    EXPECT_NE(text.find("Connection: close"), std::string::npos);
    EXPECT_EQ(outcome.response->headers.Get("x-answer"), "42");

    HttpRequest post(server_.Url("/echo"));
    post.method = "POST";
    post.contentType = "application/json";
    post.body = std::vector<std::uint8_t>{'{', '}'};
    outcome = post.GetResponse();
    ASSERT_TRUE(outcome.Ok()) << outcome.errorMessage;
    EXPECT_EQ(Text(outcome.response->body), "application/json|{}");

    HttpRequest wrongLength(server_.Url("/echo"));
    wrongLength.method = "POST";
    wrongLength.body = std::vector<std::uint8_t>{'a'};
    // One byte of body against a declared length of 5 is a caller's mistake, so it is thrown
    // instead of returned as an outcome.
    wrongLength.contentLength = 5;
    EXPECT_THROW(wrongLength.GetResponse(), ProtocolViolationException);

    HttpRequest packed(server_.Url("/gzip"));
    outcome = packed.GetResponse();
    EXPECT_NE(Text(outcome.response->body), "packed text");
    HttpRequest decoded(server_.Url("/gzip"));
    decoded.decompress = true;
    outcome = decoded.GetResponse();
    EXPECT_EQ(Text(outcome.response->body), "packed text");
}

// Calls the transport directly and reuses one request, so followRedirects is the only difference
// between the runs. A 302 that is not followed is below 400 and so counts as an answer whose
// Location can be read.
TEST_F(NetTest, RedirectsAreFollowedOrNotAsAsked) {
    TransferRequest request;
    request.url = server_.Url("/redirect");
    auto result = HttpTransport::Perform(request);
    EXPECT_EQ(result.statusCode, 200);
    request.followRedirects = false;
    result = HttpTransport::Perform(request);
    EXPECT_EQ(result.statusCode, 302);
    EXPECT_EQ(result.headers.Get("Location"), "/hello");
}

// The limit of 10 s lies far beyond the 3 s wait, so a ready future shows that the abort ended the
// call and not the timeout.
TEST_F(NetTest, AbortFromAnotherThreadEndsABlockedExchange) {
    HttpRequest request(server_.Url("/stall"));
    request.timeoutMs = 10000;
    // request is declared before pending and so outlives it: a future from std::async blocks in
    // its destructor until the task is done, even when an assertion leaves the test early.
    auto pending = std::async(std::launch::async, [&request] { return request.GetResponse(); });
    std::this_thread::sleep_for(50ms);
    request.Abort();
    ASSERT_EQ(pending.wait_for(3s), std::future_status::ready);
    EXPECT_EQ(pending.get().error, TransferError::Aborted);
}

// Each later fetch changes one thing against the first, good case: the host name, the validity
// period, the issuer and finally the added authority. Every change alone must end in a Tls error.
TEST(NetTlsTest, StandardValidationAgainstATrustedTestAuthority) {
    Testing::TestCertificateAuthority authority;
    auto good = authority.Issue({"127.0.0.1"});
    auto expired = authority.Issue({"127.0.0.1"}, -10, -1);
    auto untrusted = Testing::TestCertificateAuthority::SelfSigned({"127.0.0.1"});
    // The setting is shared by the whole process and outlasts this test, so it is replaced again
    // at the end.
    HttpTransport::SetAdditionalTrustedCertificates(authority.Pem());

    auto fetch = [](const Testing::TestCertificate& certificate, bool otherHost) {
        LocalHttpServer server(certificate);
        server.server().Get(
            "/", [](const httplib::Request&, httplib::Response& res) { res.set_content("secure", "text/plain"); });
        server.Start();
        HttpRequest request(otherHost ? server.UrlForHost("localhost") : server.Url());
        request.timeoutMs = 5000;
        return request.GetResponse();
    };
    auto outcome = fetch(*good, false);
    EXPECT_TRUE(outcome.Ok()) << outcome.errorMessage;
    EXPECT_EQ(Text(outcome.response->body), "secure");
    EXPECT_EQ(fetch(*good, true).error, TransferError::Tls);
    EXPECT_EQ(fetch(*expired, false).error, TransferError::Tls);
    EXPECT_EQ(fetch(*untrusted, false).error, TransferError::Tls);

    HttpTransport::SetAdditionalTrustedCertificates("");
    // The certificate that passed above now fails, so it was the added authority and not the
    // system store that vouched for it.
    EXPECT_EQ(fetch(*good, false).error, TransferError::Tls);
}

// Runs a client's transfer and waits for its completion.
struct Download {
    // Subscribes before a transfer starts, so no event is missed. The handlers keep this pointer,
    // so the object must stay in place while the client can still raise events.
    explicit Download(WebClient& client) {
        client.DownloadProgressChanged.Add([this](int percent) { percents.push_back(percent); });
        client.DownloadFileCompleted.Add([this](const DownloadCompletion& c) { done.set_value(c); });
    }
    // A promise hands out its future once, so each Download serves a single transfer. Percentages
    // are pushed before the completion is set, so reading them after this returns needs no lock.
    DownloadCompletion Wait() {
        auto future = done.get_future();
        EXPECT_EQ(future.wait_for(5s), std::future_status::ready);
        return future.get();
    }
    std::vector<int> percents;
    std::promise<DownloadCompletion> done;
};

// Puts a stall limit on a client through the PrepareRequest hook, which runs on the caller's
// thread before the transfer thread starts.
class StallLimitedClient : public WebClient {
public:
    explicit StallLimitedClient(long stallMs) : stallMs_(stallMs) {}
    // The transfer ends here while the derived part still exists; the base destructor would stop
    // it only after stallMs_ is gone.
    ~StallLimitedClient() override { StopTransfer(); }

protected:
    void PrepareRequest(TransferRequest& request) override { request.stallTimeoutMs = stallMs_; }

private:
    long stallMs_;
};

std::size_t FilesIn(const std::filesystem::path& folder) {
    return static_cast<std::size_t>(
        std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()));
}

// Four transfers share one folder: a complete one, an error status, a cancelled one and a stalled
// one. Only the first may leave a file.
TEST_F(NetTest, WebClientMovesACompleteFileIntoPlaceAndLeavesNothingOtherwise) {
    Testing::TempFolder folder;
    const auto target = folder / "big.bin";
    {
        WebClient client;
        Download download(client);
        client.DownloadFileAsync(server_.Url("/big"), target);
        EXPECT_TRUE(client.IsBusy());
        EXPECT_THROW(client.DownloadFileAsync(server_.Url("/big"), target), std::logic_error);
        auto completion = download.Wait();
        EXPECT_FALSE(completion.cancelled);
        EXPECT_FALSE(completion.error);
        EXPECT_EQ(std::filesystem::file_size(target), 200000u);
        ASSERT_FALSE(download.percents.empty());
        EXPECT_EQ(download.percents.back(), 100);
        EXPECT_EQ(FilesIn(folder.path()), 1u);
    }
    {
        WebClient client;
        Download download(client);
        client.DownloadFileAsync(server_.Url("/missing"), folder / "missing.txt");
        auto completion = download.Wait();
        ASSERT_TRUE(completion.error);
        EXPECT_EQ(completion.error->kind, TransferError::HttpStatus);
        ASSERT_TRUE(completion.error->response);
        EXPECT_EQ(completion.error->response->statusCode, 404);
        EXPECT_FALSE(folder.Exists("missing.txt"));
    }
    {
        WebClient client;
        Download download(client);
        client.DownloadFileAsync(server_.Url("/trickle"), folder / "cut.bin");
        std::this_thread::sleep_for(50ms);
        client.CancelAsync();
        EXPECT_TRUE(download.Wait().cancelled);
        EXPECT_FALSE(folder.Exists("cut.bin"));
    }
    {
        // No total timeout is set, so the 150 ms stall limit is what ends this transfer.
        StallLimitedClient client(150);
        Download download(client);
        client.DownloadFileAsync(server_.Url("/trickle"), folder / "stalled.bin");
        auto completion = download.Wait();
        ASSERT_TRUE(completion.error);
        EXPECT_EQ(completion.error->kind, TransferError::TimedOut);
        EXPECT_FALSE(folder.Exists("stalled.bin"));
    }
    EXPECT_EQ(FilesIn(folder.path()), 1u) << "no partial file is left behind";
}

// Frames until a transfer thread's completion has been applied; the wait is for the network, not the clock.
bool StepUntilDone(Testing::TestHost& host, const std::function<bool()>& done) {
    // Allows up to 5000 frames with a pause of 1 ms after each unfinished one, so a transfer that
    // never completes fails the test after some seconds instead of hanging it.
    for (int i = 0; i < 5000 && !done(); ++i) {
        host.Step();
        if (!done()) std::this_thread::sleep_for(1ms);
    }
    return done();
}

// The transfer runs on another thread, but its result becomes visible in a frame, so each part
// steps the host until isDone.
TEST_F(NetTest, EngineWebRequestCompletesOnTheMainThreadInAFrame) {
    Testing::TestHost host;
    EngineWebRequest request(server_.Url("/echo"));
    request.SetRequestHeader("X-Custom", "engine");
    Task<bool> sent = request.SendWebRequest();
    EXPECT_THROW(request.SendWebRequest(), std::logic_error);
    ASSERT_TRUE(StepUntilDone(host, [&] { return request.isDone(); }));
    EXPECT_TRUE(sent.IsCompleted());
    EXPECT_TRUE(sent.Result());
    EXPECT_EQ(request.result(), WebRequestResult::Success);
    EXPECT_EQ(request.transferError(), TransferError::None);
    EXPECT_EQ(request.responseCode(), 200);
    EXPECT_NE(request.downloadedText().find("X-Custom: engine"), std::string::npos);
    EXPECT_EQ(request.GetResponseHeader("X-ANSWER"), "42");
    EXPECT_EQ(request.downloadProgress(), 1.0f);

    EngineWebRequest post(server_.Url("/echo"), "POST");
    post.SetRequestHeader("Content-Type", "text/plain");
    post.SetUploadData({'h', 'i'});
    (void)post.SendWebRequest();
    ASSERT_TRUE(StepUntilDone(host, [&] { return post.isDone(); }));
    EXPECT_EQ(post.downloadedText(), "text/plain|hi");

    // An error status gives ProtocolError and keeps the page, whereas a failure without an answer
    // gives ConnectionError below.
    EngineWebRequest missing(server_.Url("/missing"));
    (void)missing.SendWebRequest();
    ASSERT_TRUE(StepUntilDone(host, [&] { return missing.isDone(); }));
    EXPECT_EQ(missing.result(), WebRequestResult::ProtocolError);
    EXPECT_EQ(missing.responseCode(), 404);
    EXPECT_EQ(missing.transferError(), TransferError::HttpStatus);
    EXPECT_EQ(missing.downloadedText(), "no such page");

    EngineWebRequest refused("http://127.0.0.1:" + std::to_string(Testing::UnusedLocalPort()) + "/");
    (void)refused.SendWebRequest();
    ASSERT_TRUE(StepUntilDone(host, [&] { return refused.isDone(); }));
    EXPECT_EQ(refused.result(), WebRequestResult::ConnectionError);
    EXPECT_EQ(refused.transferError(), TransferError::ConnectionFailed);

    EngineWebRequest slow(server_.Url("/stall"));
    slow.SetTimeout(30);
    EXPECT_THROW(slow.SetTimeout(-1), ArgumentOutOfRangeException);
    (void)slow.SendWebRequest();
    // The gate is still closed, so this checks that a pending transfer does not hold up the frame.
    host.Step();
    EXPECT_FALSE(slow.isDone());
    slow.Abort();
    ASSERT_TRUE(StepUntilDone(host, [&] { return slow.isDone(); }));
    // An abort shares ConnectionError with a refused connection; transferError is what tells them
    // apart.
    EXPECT_EQ(slow.result(), WebRequestResult::ConnectionError);
    EXPECT_EQ(slow.transferError(), TransferError::Aborted);
    EXPECT_EQ(slow.responseCode(), 0);
    EXPECT_FALSE(slow.error().empty());
}

}  // namespace
}  // namespace Engine::Net
