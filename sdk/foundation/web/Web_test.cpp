// The SDK's web requests, payloads and downloads, TLS, status codes, and the hand-over to the main thread.

#include "sdk/foundation/web/CoreWebClient.h"
#include "sdk/foundation/web/FileDownloadRequest.h"
#include "sdk/foundation/web/JsonPayload.h"
#include "sdk/foundation/threading/ThreadUtility.h"
#include "sdk/foundation/web/UrlEncodedPayload.h"
#include "sdk/foundation/web/WebRequest.h"

#include "platform/core/Application.h"
#include "platform/net/HttpTransport.h"
#include "platform/runtime/Exceptions.h"
#include "platform/runtime/GZip.h"
#include "platform/testing/LocalHttpServer.h"
#include "platform/testing/LogCapture.h"
#include "platform/testing/TempFolder.h"
#include "platform/testing/TestHost.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <random>
#include <thread>

// Last: from here on, Engine inside Vantorin names the SDK's engine values.
#include "sdk/foundation/core/EngineApplication.h"

namespace Vantorin::Web {
namespace {

using namespace std::chrono_literals;
using Utility::ThreadUtility;
using Utility::TargetDirectory;

// What handlers saw, from any thread: the name and whether it ran on the main thread within a frame.
class Recorder {
public:
    // Both vectors grow under one lock, so the same index in names_ and onMain_ describes one
    // event, and a reader that sees the new name also finds its thread flag.
    void Add(std::string name) {
        std::lock_guard lock(mutex_);
        names_.push_back(std::move(name));
        // The main thread alone is not enough: an event raised there outside a frame is stored as
        // false, so true means that it was delivered while a host frame was running.
        onMain_.push_back(ThreadUtility::IsMainThread() && ::Engine::Application::isInFrame());
    }
    // Hands out a copy taken under the lock, so a test can walk through the names while other
    // threads still add to the list.
    std::vector<std::string> Names() const {
        std::lock_guard lock(mutex_);
        return names_;
    }
    std::vector<bool> OnMain() const {
        std::lock_guard lock(mutex_);
        return onMain_;
    }
    std::size_t Size() const {
        std::lock_guard lock(mutex_);
        return names_.size();
    }

private:
    // Mutable because the const readers lock it too; handlers may call Add from a pool thread
    // while the test thread reads.
    mutable std::mutex mutex_;
    std::vector<std::string> names_;
    std::vector<bool> onMain_;
};

// Until `done`, frames when there is a host, else short waits: the wait is for the network.
bool WaitFor(const std::function<bool()>& done, ::Engine::Testing::TestHost* host = nullptr) {
    // Gives up after 5000 rounds of at least 1 ms, so after five seconds or somewhat more. The
    // condition is evaluated up to twice a round and once more at the end, so it has to be
    // repeatable and free of side effects.
    for (int i = 0; i < 5000 && !done(); ++i) {
        // The test itself occupies the main thread, so without these steps nothing queued for that
        // thread would run and the wait could not end.
        if (host) host->Step();
        if (!done()) std::this_thread::sleep_for(1ms);
    }
    return done();
}

// Runs a local HTTP server for each test, with routes for echoing, errors, packed text, files and
// held-back answers. The route handlers run on server threads and share hits_ and gate_ with the
// test through the captured fixture.
class WebTest : public ::testing::Test {
protected:
    WebTest() {
        auto& s = server_.server();
        // Answers with the request line and body size, then one line for each listed header that
        // was sent. For /echo?a=1 the first line is "GET /echo?a=1 body=0", so a test can compare
        // that line alone and search the rest.
        s.Get(R"(/echo.*)", [this](const httplib::Request& req, httplib::Response& res) {
            ++hits_;
            std::string text = req.method + " " + req.target + " body=" + std::to_string(req.body.size());
            for (const char* name :
                 {"X-One", "X-Two", "User-Agent", "Authorization", "If-Modified-Since", "Connection"})
                if (req.has_header(name)) text += "\n" + std::string(name) + ": " + req.get_header_value(name);
            res.set_content(text, "text/plain");
            res.set_header("X-Answer", "yes");
        });
        // Joins content type and body with a bar, so one string comparison checks both.
        s.Post("/echo", [this](const httplib::Request& req, httplib::Response& res) {
            ++hits_;
            res.set_content(req.get_header_value("Content-Type") + "|" + req.body, "text/plain");
        });
        s.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("not here", "text/plain");
        });
        s.Get("/unavailable", [](const httplib::Request&, httplib::Response& res) {
            res.status = 503;
            res.set_content("busy", "text/plain");
        });
        // Holds its answer back until the gate opens, so a request to this route can only end
        // through a limit on the client's side.
        s.Get("/silent", [this](const httplib::Request&, httplib::Response& res) {
            gate_.Wait();
            res.set_content("late", "text/plain");
        });
        s.Get("/gzip", [](const httplib::Request&, httplib::Response& res) {
            auto packed = ::Engine::GZip::Compress(std::string_view("unpacked text"));
            res.set_content(std::string(packed.begin(), packed.end()), "text/plain");
            res.set_header("Content-Encoding", "gzip");
        });
        s.Get(R"(/files/.*)",
              [](const httplib::Request&, httplib::Response& res) { res.set_content(FileContent(), "image/png"); });
        ::Engine::Testing::AddTrickle(server_, "/trickle", gate_);
        server_.Start();
    }
    ~WebTest() override {
        // After a timed-out request a handler may still be waiting at the gate. Opening it first
        // lets that handler return before the server is stopped; the other order could leave Stop
        // waiting for it.
        gate_.Open();
        server_.Stop();
    }

    // The repeating alphabet, 40000 bytes long, is built once on first use. Server threads and the
    // test thread may both ask for it, which the initialization of a local static allows.
    static const std::string& FileContent() {
        static const std::string content = [] {
            std::string text;
            for (int i = 0; i < 40000; ++i) text += static_cast<char>('a' + i % 26);
            return text;
        }();
        return content;
    }

    // Blocks until the completion callback has run, so the caller can read Response straight away.
    // The callback also comes for failed requests, which is why the error cases can use this too.
    // The flag is captured by reference and lives just in this call.
    std::shared_ptr<WebRequest> Run(std::shared_ptr<WebRequest> request) {
        std::atomic<bool> done{false};
        request->Send([&done] { done = true; });
        EXPECT_TRUE(WaitFor([&done] { return done.load(); }));
        return request;
    }

    // Counts the echo requests that reached the server; atomic because server threads raise it
    // while the test reads it. Declared before the server, it is destroyed after it, so a running
    // handler still finds it.
    std::atomic<int> hits_{0};
    ::Engine::Testing::HandlerGate gate_;
    ::Engine::Testing::LocalHttpServer server_;
};

// The first pair is introduced by "?" and a later one by "&", a space becomes %20, and a null
// dictionary gives an empty string instead of an error.
TEST(WebPayloadTest, FormPayloadsBuildTheQueryInOrder) {
    UrlEncodedPayload::Parameters one = {{"a", "x y"}};
    UrlEncodedPayload::Parameters two = {{"a", "1"}, {"b", "2"}};
    EXPECT_EQ(UrlEncodedPayload::CreateFromDictionary(&one), "?a=x%20y");
    EXPECT_EQ(UrlEncodedPayload::CreateFromDictionary(&two), "?a=1&b=2");
    EXPECT_EQ(UrlEncodedPayload::CreateFromDictionary(nullptr), "");
    UrlEncodedPayload form(two);
    EXPECT_FALSE(form.BinaryData());
    EXPECT_EQ(form.DefaultMethod(), "GET");
    EXPECT_EQ(form.ContentType(), "application/x-www-form-urlencoded");

    // A request without a payload keeps its URL unchanged and falls back to GET with a limit of
    // ten seconds.
    WebRequest plain("http://host/path");
    EXPECT_EQ(plain.FullUrl(), "http://host/path");
    EXPECT_EQ(plain.Method, "GET");
    EXPECT_EQ(plain.Timeout, 10000);
    // The payload decides where its text goes: a form is appended to the URL, while JSON travels
    // as the body, leaves the URL alone and switches the method to POST.
    WebRequest withForm("http://host/path", std::make_shared<UrlEncodedPayload>(one));
    EXPECT_EQ(withForm.FullUrl(), "http://host/path?a=x%20y");
    WebRequest withBody("http://host/path", std::make_shared<JsonPayload>("{}"));
    EXPECT_EQ(withBody.FullUrl(), "http://host/path");
    EXPECT_EQ(withBody.Method, "POST");
    EXPECT_EQ(WebRequest::HeaderProperties().at("if-modified-since"), "IfModifiedSince");
    EXPECT_EQ(WebRequest::RestrictedHeaders().size(), 14u);
}

TEST_F(WebTest, RequestsSendWhatTheyAreGivenAndReadEveryAnswer) {
    auto plain = Run(std::make_shared<WebRequest>(server_.Url("/echo")));
    ASSERT_TRUE(plain->HasResponse());
    EXPECT_TRUE(plain->Response->success);
    EXPECT_EQ(plain->Response->code, 200);
    // Just the first line is compared, since the header lines after it depend on what the
    // transport adds.
    EXPECT_EQ(plain->Response->Text().substr(0, plain->Response->Text().find('\n')), "GET /echo body=0");

    UrlEncodedPayload::Parameters pairs = {{"a", "1"}, {"b", "x y"}};
    auto form = Run(std::make_shared<WebRequest>(server_.Url("/echo"), std::make_shared<UrlEncodedPayload>(pairs)));
    EXPECT_EQ(form->Response->Text().substr(0, form->Response->Text().find('\n')), "GET /echo?a=1&b=x%20y body=0");

    auto json = Run(std::make_shared<WebRequest>(
        server_.Url("/echo"), std::make_shared<JsonPayload>(JsonPayload::CreatePostFromObject(std::string("Zoë")))));
    // The string is serialized as a JSON value, so the quotation marks are part of the body, and
    // the non-ASCII letter arrives unescaped.
    EXPECT_EQ(json->Response->Text(), "application/json|\"Zoë\"");

    // An HTTP error still counts as an answer: success is false, but the code and the server's
    // text stay readable.
    auto missing = Run(std::make_shared<WebRequest>(server_.Url("/missing")));
    EXPECT_FALSE(missing->Response->success);
    EXPECT_EQ(missing->Response->code, 404);
    EXPECT_EQ(missing->Response->Text(), "not here");

    // This route stays silent until teardown, so the 200 ms limit ends the request. Code 0 stands
    // for no HTTP answer at all, which leaves the message as the only hint at the cause.
    auto slow = std::make_shared<WebRequest>(server_.Url("/silent"));
    slow->Timeout = 200;
    Run(slow);
    EXPECT_FALSE(slow->Response->success);
    EXPECT_EQ(slow->Response->code, 0);
    EXPECT_NE(slow->Response->message.find("timed out"), std::string::npos) << slow->Response->message;

    // Nobody listens on this port. The result has code 0 just like the time-out, so the last check
    // demands a different message to keep the two causes apart.
    auto refused = Run(
        std::make_shared<WebRequest>("http://127.0.0.1:" + std::to_string(::Engine::Testing::UnusedLocalPort()) + "/"));
    EXPECT_FALSE(refused->Response->success);
    EXPECT_EQ(refused->Response->code, 0);
    EXPECT_FALSE(refused->Response->message.empty());
    EXPECT_NE(refused->Response->message, slow->Response->message);
}

TEST_F(WebTest, HeadersReachTheServerAndAnswersAreDecodedOnRequest) {
    auto request = std::make_shared<WebRequest>(server_.Url("/echo"));
    // Before Send there is no response to look in, and the lookup gives an empty result rather
    // than throwing.
    EXPECT_FALSE(request->GetResponseHeader("X-Answer"));
    request->SetRequestHeader("X-One", "1");
    request->SetRequestHeader("X-Two", "2");
    request->SetRequestHeader("User-Agent", "Tollmere");
    // The text is read as a flag, not passed on as it stands: "false" reaches the server as
    // "Connection: close", which the list below expects.
    request->SetRequestHeader("Keep-Alive", "false");
    request->SetRequestHeader("If-Modified-Since", "Tue, 05 Mar 2024 10:20:30 GMT");
    request->Authorization = "Bearer secret";
    Run(request);
    const std::string& text = request->Response->Text();
    for (const char* line : {"X-One: 1", "X-Two: 2", "User-Agent: Tollmere", "Authorization: Bearer secret",
                             "If-Modified-Since: Tue, 05 Mar 2024 10:20:30 GMT", "Connection: close"})
        EXPECT_NE(text.find(line), std::string::npos) << line << " in " << text;
    // The server set "X-Answer"; asking in lower case shows that the lookup ignores case.
    EXPECT_EQ(request->GetResponseHeader("x-answer"), "yes");

    auto packed = std::make_shared<WebRequest>(server_.Url("/gzip"));
    packed->AutomaticDecompression = true;
    Run(packed);
    EXPECT_EQ(packed->Response->Text(), "unpacked text");

    // A set-up error reaches the caller before anything is sent or raised.
    Recorder recorder;
    auto malformed = std::make_shared<WebRequest>(server_.Url("/echo"));
    // Setting the header accepts this text. It is parsed when Send prepares the request, so the
    // exception comes out of Send on the caller's thread, and neither the event nor the callback
    // follows.
    malformed->SetRequestHeader("If-Modified-Since", "not a date");
    malformed->Executed.Add([&recorder] { recorder.Add("executed"); });
    const int before = hits_.load();
    EXPECT_THROW(malformed->Send([&recorder] { recorder.Add("callback"); }), ::Engine::FormatException);
    auto badFlag = std::make_shared<WebRequest>(server_.Url("/echo"));
    badFlag->SetRequestHeader("Keep-Alive", "maybe");
    EXPECT_THROW(badFlag->Send(), ::Engine::FormatException);
    EXPECT_THROW(std::make_shared<WebRequest>("no url")->Send(), ::Engine::FormatException);
    // Leaves time for a request that had been sent after all to reach the server, so that the
    // unchanged hit count means something.
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(hits_.load(), before);
    EXPECT_EQ(recorder.Size(), 0u);
    EXPECT_FALSE(malformed->HasResponse());
}

TEST_F(WebTest, HandlersRunOnceInOrderOnThePoolOrInTheMainThreadDrain) {
    // The handlers hold the recorder by reference, so it has to live until the last of them has
    // run. Each use below therefore waits for all the expected names before its recorder goes out
    // of scope.
    auto attach = [](WebRequest& request, Recorder& recorder) {
        request.Succeeded.Add([&recorder] { recorder.Add("succeeded"); });
        request.Failed.Add([&recorder] { recorder.Add("failed"); });
        request.Executed.Add([&recorder] { recorder.Add("executed"); });
    };
    {
        Recorder recorder;
        auto request = std::make_shared<WebRequest>(server_.Url("/missing"));
        attach(*request, recorder);
        request->Send([&recorder] { recorder.Add("callback"); });
        // Four handlers are attached but three names are expected, because succeeded and failed
        // exclude each other. The outcome comes first, then executed, and the callback passed to
        // Send last.
        ASSERT_TRUE(WaitFor([&recorder] { return recorder.Size() == 3; }));
        EXPECT_EQ(recorder.Names(), (std::vector<std::string>{"failed", "executed", "callback"}));
        // With no main-thread dispatch asked for, the handlers run directly on the thread that
        // finished the request, hence three times false.
        EXPECT_EQ(recorder.OnMain(), (std::vector<bool>{false, false, false}));
    }
    ::Engine::Testing::TestHost host;
    host.Step();
    for (bool byDefault : {false, true}) {
        Recorder recorder;
        // The default is on only while the request is constructed and off again before Send, so
        // the second round shows that a request takes the setting over at construction. The first
        // round sets the same option on the request itself.
        WebRequest::DispatchEventsToMainThreadByDefault = byDefault;
        auto request = std::make_shared<WebRequest>(server_.Url("/echo"));
        WebRequest::DispatchEventsToMainThreadByDefault = false;
        if (!byDefault) request->DispatchEventsInMainThread = true;
        attach(*request, recorder);
        request->Send([&recorder] { recorder.Add("callback"); });
        ASSERT_TRUE(WaitFor([&recorder] { return recorder.Size() == 3; }, &host));
        // Three more frames give a repeated delivery the chance to show up; the list must still
        // hold exactly three names afterwards.
        host.Step(3);
        EXPECT_EQ(recorder.Names(), (std::vector<std::string>{"succeeded", "executed", "callback"}));
        EXPECT_EQ(recorder.OnMain(), (std::vector<bool>{true, true, true}));
    }
}

TEST(WebTlsTest, HttpsSucceedsOnlyWithAValidTrustedCertificate) {
    ::Engine::Testing::TestCertificateAuthority authority;
    auto good = authority.Issue({"127.0.0.1"});
    auto expired = authority.Issue({"127.0.0.1"}, -5, -1);
    ::Engine::Net::HttpTransport::SetAdditionalTrustedCertificates(authority.Pem());
    // Starts a separate server for each call, since the certificate is fixed when the server is
    // built. The response is returned as a copy, because request and server end with the call.
    auto fetch = [](const ::Engine::Testing::TestCertificate& certificate, bool otherHost) {
        ::Engine::Testing::LocalHttpServer server(certificate);
        server.server().Get(
            "/", [](const httplib::Request&, httplib::Response& res) { res.set_content("secure", "text/plain"); });
        server.Start();
        auto request = std::make_shared<WebRequest>(otherHost ? server.UrlForHost("localhost") : server.Url());
        std::atomic<bool> done{false};
        request->Send([&done] { done = true; });
        EXPECT_TRUE(WaitFor([&done] { return done.load(); }));
        return *request->Response;
    };
    auto response = fetch(*good, false);
    EXPECT_TRUE(response.success) << response.message;
    EXPECT_EQ(response.Text(), "secure");
    // Each round breaks one condition: the good certificate is reached as localhost, a name it was
    // not issued for, and the expired one under its proper address. Both must fail in the
    // handshake, so there is no HTTP code.
    for (auto* failing : {&*good, &*expired}) {
        response = fetch(*failing, failing == good.get());
        EXPECT_FALSE(response.success);
        EXPECT_EQ(response.code, 0);
        EXPECT_NE(response.message.find("SSL"), std::string::npos) << response.message;
    }
    ::Engine::Net::HttpTransport::SetAdditionalTrustedCertificates("");
    // Certificate and address are those of the first, successful fetch, so the changed trust
    // setting alone makes this one fail.
    EXPECT_FALSE(fetch(*good, false).success);
}

TEST(WebStatusTest, StatusCodesMessagesAndClientDefaults) {
    const std::vector<std::pair<int, const char*>> table = {
        {0, "File has been successfully downloaded."},
        {1, "Unknown file downloading error."},
        {2, "Request timed out."},
        {100, "Unknown error while saving file on disk."},
        {101, "Not enough space on disk to save file."},
        {102, "Destination target file exists. Set OverwriteIfExists to true, if you want to enable file overwrites"},
        {400, "Invalid web request."},
        {401, "Web request has been cancelled."},
        {500, "Unknown server error."},
    };
    for (const auto& [code, message] : table) EXPECT_EQ(FileDownloaderStatusCode::GetMessage(code), message) << code;
    // A code outside the table has no message, and the lookup says so with an empty result instead
    // of a general text.
    EXPECT_FALSE(FileDownloaderStatusCode::GetMessage(3));

    // Codes from 200 to 299 count as success and 503 as a server error; the rest become 400. The
    // pairs sit at the edges: 199 and 300 are already errors, and 600 is no longer a server error.
    const std::vector<std::pair<int, int>> analysis = {{199, 400}, {200, 0},   {299, 0},   {300, 400},
                                                       {404, 400}, {499, 400}, {503, 500}, {600, 400}};
    for (const auto& [http, status] : analysis)
        EXPECT_EQ(FileDownloaderStatusCode::AnalyzeHttpStatusCode(http), status) << http;

    CoreWebClient client;
    // A client that has not run any request already reports 400, so its status is not to be read
    // as success before a request has finished.
    EXPECT_EQ(client.StatusCode(), 400);
    // Zero does not mean unlimited or immediate: it selects the default of 60000 ms. The download
    // request below passes its own zero on to the same rule.
    client.SetTimeout(0);
    EXPECT_EQ(client.Timeout(), 60000);
    client.SetTimeout(1500);
    EXPECT_EQ(client.Timeout(), 1500);
    EXPECT_EQ(FileDownloadRequest("http://h/f", "f", 0).request().Timeout(), 60000);

    auto failed = std::make_shared<FileDownloadRequest>("http://h/f", "f");
    Recorder recorder;
    failed->Failed.Add([&recorder] { recorder.Add("failed"); });
    failed->Executed.Add([&recorder] { recorder.Add("executed"); });
    // Status 0 means success, so a failure reported with 0 is stored as 1, the unknown error. The
    // second call comes after the outcome is settled and changes neither status nor text, nor does
    // it raise the events again.
    failed->FailRequest("broken", 0);
    failed->FailRequest("again", 7);
    EXPECT_EQ(failed->StatusCode(), 1);
    EXPECT_EQ(failed->Error(), "broken");
    EXPECT_TRUE(failed->Completed());
    EXPECT_EQ(recorder.Names(), (std::vector<std::string>{"failed", "executed"}));
}

// Records a download's events; progress as "progress" followed by the fraction.
struct DownloadLog {
    // The handlers capture this object's address, so a log must stay in place and outlive the
    // events of its download.
    explicit DownloadLog(FileDownloadRequest& download) {
        download.DownloadProgressChanged.Add([this] { recorder.Add("progress"); });
        download.DownloadProgressChangedTo.Add([this](float value) {
            recorder.Add("to");
            // The recorder's own lock covers just the names, so the fractions need one of their
            // own. The tests read them without it, but only after "executed", when no progress
            // follows.
            std::lock_guard lock(mutex);
            fractions.push_back(value);
        });
        download.Succeded.Add([this] { recorder.Add("succeeded"); });
        download.Failed.Add([this] { recorder.Add("failed"); });
        download.Executed.Add([this] { recorder.Add("executed"); });
    }
    // "executed" is raised after the outcome, so once it is seen the outcome is on record too.
    bool WaitDone() {
        return WaitFor([this] {
            auto names = recorder.Names();
            return std::find(names.begin(), names.end(), "executed") != names.end();
        });
    }
    // The events after the progress reports.
    std::vector<std::string> Outcome() const {
        std::vector<std::string> rest;
        // How many progress reports arrive depends on how the data is split on its way, so they
        // are left out to allow an exact comparison.
        for (const auto& name : recorder.Names())
            if (name != "progress" && name != "to") rest.push_back(name);
        return rest;
    }
    Recorder recorder;
    std::mutex mutex;
    std::vector<float> fractions;
};

TEST_F(WebTest, DownloadsWriteTheFileOrFailWithTheirStatus) {
    ::Engine::Testing::TempFolder folder;
    {
        // Neither new nor new/sub exists yet; the download has to create both folders.
        const auto target = (folder / "new/sub/file.png").string();
        auto download = std::make_shared<FileDownloadRequest>(server_.Url("/files/file.png"), target);
        DownloadLog log(*download);
        download->StartDownload();
        ASSERT_TRUE(log.WaitDone());
        EXPECT_EQ(log.Outcome(), (std::vector<std::string>{"succeeded", "executed"}));
        auto names = log.recorder.Names();
        // Four is the minimum: one progress report, which adds "progress" and "to", followed by
        // "succeeded" and "executed".
        ASSERT_GE(names.size(), 4u);
        EXPECT_EQ(names[0], "progress");
        EXPECT_EQ(names[1], "to");
        EXPECT_FLOAT_EQ(log.fractions.back(), 1.0f);
        EXPECT_TRUE(std::is_sorted(log.fractions.begin(), log.fractions.end()));
        EXPECT_TRUE(download->Completed());
        EXPECT_EQ(download->StatusCode(), 0);
        EXPECT_EQ(folder.Read("new/sub/file.png"), FileContent());
    }
    // The status gives the class of the error, while the error text carries the exact HTTP code.
    // The body the server sent along with the error must not end up in the destination file.
    for (auto [path, status, text] : {std::tuple{"/missing", 400, "404"}, std::tuple{"/unavailable", 500, "503"}}) {
        auto download = std::make_shared<FileDownloadRequest>(server_.Url(path), (folder / "failed.bin").string());
        DownloadLog log(*download);
        download->StartDownload();
        ASSERT_TRUE(log.WaitDone());
        EXPECT_EQ(log.Outcome(), (std::vector<std::string>{"failed", "executed"}));
        EXPECT_EQ(download->StatusCode(), status);
        EXPECT_NE(download->Error().find(text), std::string::npos) << download->Error();
        EXPECT_FALSE(folder.Exists("failed.bin"));
    }
    {
        folder.Write("exists.png", "old");
        const auto target = (folder / "exists.png").string();
        auto download = std::make_shared<FileDownloadRequest>(server_.Url("/files/exists.png"), target);
        DownloadLog log(*download);
        download->StartDownload();
        // The existing file is noticed before any transfer starts, so the events have already run
        // when StartDownload returns and no wait is needed.
        EXPECT_EQ(log.Outcome(), (std::vector<std::string>{"failed", "executed"})) << "at once, on the caller's thread";
        EXPECT_EQ(download->StatusCode(), 102);
        EXPECT_EQ(download->Error(),
                  "Destination target file (" + target +
                      ") exists. Set OverwriteIfExists to true, if you want to enable file overwrites.");
        EXPECT_EQ(folder.Read("exists.png"), "old");

        auto overwrite = std::make_shared<FileDownloadRequest>(server_.Url("/files/exists.png"), target);
        overwrite->OverwriteIfExists = true;
        DownloadLog overwriteLog(*overwrite);
        overwrite->StartDownload();
        ASSERT_TRUE(overwriteLog.WaitDone());
        EXPECT_EQ(overwrite->StatusCode(), 0);
        EXPECT_EQ(folder.Read("exists.png"), FileContent());
    }
    {
        // A plain file stands where a folder would be needed, so the destination folder cannot be
        // created. That is reported through the events and status 1, not as an exception to the
        // caller.
        folder.Write("blocker", "a file");
        auto download =
            std::make_shared<FileDownloadRequest>(server_.Url("/files/x.png"), (folder / "blocker/x/x.png").string());
        DownloadLog log(*download);
        download->StartDownload();
        EXPECT_EQ(log.Outcome(), (std::vector<std::string>{"failed", "executed"}));
        EXPECT_EQ(download->StatusCode(), 1);
        EXPECT_EQ(download->Error().rfind("IOException: ", 0), 0u) << download->Error();
    }
    // StartDownload requires a request owned by a shared_ptr, as in the cases above; this one is a
    // plain local object and is refused.
    auto unowned = FileDownloadRequest(server_.Url("/files/x.png"), (folder / "x.png").string());
    EXPECT_THROW(unowned.StartDownload(), std::logic_error);
}

TEST_F(WebTest, CancelAndTheIdleLimitEndADownloadWithoutAPartialFile) {
    ::Engine::Testing::TempFolder folder;
    {
        auto download = std::make_shared<FileDownloadRequest>(server_.Url("/trickle"), (folder / "cut.bin").string());
        DownloadLog log(*download);
        download->StartDownload();
        // The first report adds two entries, "progress" and "to", so two entries mean that the
        // transfer is under way when it is cancelled.
        ASSERT_TRUE(WaitFor([&log] { return log.recorder.Size() >= 2; }));  // the first bytes arrived
        download->CancelDownload();
        ASSERT_TRUE(log.WaitDone());
        EXPECT_EQ(log.Outcome(), (std::vector<std::string>{"failed", "executed"}));
        EXPECT_EQ(download->StatusCode(), 401);
        EXPECT_EQ(download->Error(), "Request has been cancelled.");
    }
    {
        // The watchdog's clock runs on: each of its 500 ms naps passes at once.
        std::mutex clockMutex;
        auto fakeNow = std::chrono::steady_clock::now();
        FileDownloadProcessor::SetWatchdogClock({[&] {
                                                     std::lock_guard lock(clockMutex);
                                                     return fakeNow;
                                                 },
                                                 [&](std::chrono::milliseconds nap) {
                                                     {
                                                         std::lock_guard lock(clockMutex);
                                                         // The clock moves on by the full nap while the
                                                         // thread really sleeps 1 ms, so the 2000 ms limit is
                                                         // covered by four naps of 500 ms, a few real
                                                         // milliseconds. The short sleep keeps the watchdog
                                                         // from spinning.
                                                         fakeNow += nap;
                                                     }
                                                     std::this_thread::sleep_for(1ms);
                                                 }});
        auto download =
            std::make_shared<FileDownloadRequest>(server_.Url("/silent"), (folder / "silent.bin").string(), 2000);
        DownloadLog log(*download);
        download->StartDownload();
        ASSERT_TRUE(log.WaitDone());
        // The clock functions refer to clockMutex and fakeNow, which end with this block, so they
        // are taken out before it closes.
        FileDownloadProcessor::SetWatchdogClock({});
        EXPECT_EQ(log.Outcome(), (std::vector<std::string>{"failed", "executed"}));
        EXPECT_EQ(download->StatusCode(), 2);
        EXPECT_EQ(download->Error(), "Request timed out.");
    }
    // The partial file may be removed slightly after the events, so the folder is polled instead
    // of checked once.
    ASSERT_TRUE(WaitFor([&folder] { return std::filesystem::is_empty(folder.path()); })) << "no partial file is left";
}

TEST_F(WebTest, EveryDownloadEndsOnceWhenCancelIdleLimitAndEndRace) {
    ::Engine::Testing::TempFolder folder;
    std::atomic<int> naps{0};
    FileDownloadProcessor::SetWatchdogClock(
        {[&naps] { return std::chrono::steady_clock::time_point{} + std::chrono::seconds(naps.load()); },
         [&naps](std::chrono::milliseconds) {
             const int nap = ++naps;
             // Spreads the naps over 0 to 2999 µs in a repeatable pattern: nap 1 sleeps 7919 %
             // 3000 = 1919 µs, nap 2 sleeps 15838 % 3000 = 838 µs. The watchdog thus wakes at
             // changing points of the transfers.
             std::this_thread::sleep_for(std::chrono::microseconds(nap * 7919 % 3000));
         }});
    // Each nap moves the watchdog's clock a whole second on, past the idle limit of a 0.5 s time-out
    // (0 whole seconds) unless progress came in between.
    std::mt19937 random(7);
    std::vector<std::shared_ptr<FileDownloadRequest>> downloads;
    // Held by pointer because the handlers keep each log's address, which must not change when the
    // vector grows.
    std::vector<std::unique_ptr<DownloadLog>> logs;
    for (int i = 0; i < 120; ++i) {
        auto download = std::make_shared<FileDownloadRequest>(
            server_.Url("/files/race.png"), (folder / ("race" + std::to_string(i) + ".png")).string(), 500);
        logs.push_back(std::make_unique<DownloadLog>(*download));
        download->StartDownload();
        // A pause of up to 3 ms lets the cancel fall before, during or after the end of the
        // transfer. The loop does not wait for the outcome, so downloads overlap.
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 3000));
        download->CancelDownload();
        downloads.push_back(download);
    }
    for (auto& log : logs) ASSERT_TRUE(log->WaitDone());
    std::this_thread::sleep_for(50ms);  // any late second outcome would show by now
    FileDownloadProcessor::SetWatchdogClock({});
    for (std::size_t i = 0; i < logs.size(); ++i) {
        const auto outcome = logs[i]->Outcome();
        // One outcome plus "executed", whichever of the three contenders came first; a second
        // winner would add further entries.
        ASSERT_EQ(outcome.size(), 2u) << i;
        EXPECT_TRUE(outcome[0] == "succeeded" || outcome[0] == "failed") << outcome[0];
        EXPECT_EQ(outcome[1], "executed");
        EXPECT_EQ(logs[i]->recorder.Names().back(), "executed") << "no progress after the outcome";
    }
    // Releases the requests before the folder is listed. A finished download leaves a .png and a
    // cancelled one nothing, so the number of files is open, and just a different extension would
    // reveal a leftover.
    downloads.clear();
    for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
        EXPECT_EQ(entry.path().extension(), ".png") << entry.path();
}

TEST_F(WebTest, TheUrlNamesTheFileOnlyWhenItIsAPlainName) {
    ::Engine::Testing::TestHost host;
    Vantorin::Engine::Application::CacheRuntimeValues();
    auto named =
        std::make_shared<FileDownloadRequest>(server_.Url("/files/a.png?v=2#top"), TargetDirectory::PersistentDataPath);
    // The query and the fragment are no part of the name: "/files/a.png?v=2#top" gives a.png.
    EXPECT_EQ(named->destinationPath(), (host.dataPath() / "a.png").string());
    DownloadLog log(*named);
    named->StartDownload();
    ASSERT_TRUE(log.WaitDone());
    EXPECT_EQ(named->StatusCode(), 0);
    EXPECT_EQ(host.dataFolder().Read("a.png"), FileContent());

    // The last segment is empty, a folder reference, or holds a separator once decoded:
    // "..%2Fescape.png" becomes "../escape.png" and "a%5Cb.png" becomes "a\b.png". Construction
    // accepts them; StartDownload then fails at once with 400.
    for (const char* path : {"/files/", "/files/..", "/files/.", "/files/..%2Fescape.png", "/files/a%5Cb.png"}) {
        auto bad = std::make_shared<FileDownloadRequest>(server_.Url(path), TargetDirectory::PersistentDataPath);
        DownloadLog badLog(*bad);
        bad->StartDownload();
        EXPECT_EQ(badLog.Outcome(), (std::vector<std::string>{"failed", "executed"})) << path;
        EXPECT_EQ(bad->StatusCode(), 400) << path;
    }
    EXPECT_FALSE(std::filesystem::exists(host.dataPath().parent_path() / "escape.png"));

    // Two transfers into one destination each write their own partial file; both land whole.
    const auto target = (host.dataPath() / "shared/both.png").string();
    auto first = std::make_shared<FileDownloadRequest>(server_.Url("/files/both.png"), target);
    auto second = std::make_shared<FileDownloadRequest>(server_.Url("/files/both.png"), target);
    DownloadLog firstLog(*first), secondLog(*second);
    // Started back to back, so neither finds the destination in place, although OverwriteIfExists
    // is not set.
    first->StartDownload();
    second->StartDownload();
    ASSERT_TRUE(firstLog.WaitDone() && secondLog.WaitDone());
    EXPECT_EQ(first->StatusCode(), 0);
    EXPECT_EQ(second->StatusCode(), 0);
    EXPECT_EQ(host.dataFolder().Read("shared/both.png"), FileContent());
    // A single entry means that both partial files are gone and one complete file remains.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(host.dataPath() / "shared"),
                            std::filesystem::directory_iterator()),
              1);
}

TEST(ThreadUtilityTest, CallbacksFromOtherThreadsRunInOrderInTheNextDrain) {
    ::Engine::Testing::TestHost host;
    host.Step();
    std::vector<std::string> ran;
    std::thread producer([&ran] {
        ThreadUtility::ExecuteOnMainThread([&ran] { ran.push_back("A"); });
        ThreadUtility::ExecuteOnMainThread([&ran] {
            ran.push_back("B");
            // C is queued from another thread while B is still running, and B waits for that
            // thread. A queue that stayed locked during its callbacks would deadlock here.
            std::thread late([&ran] { ThreadUtility::ExecuteOnMainThread([&ran] { ran.push_back("C"); }); });
            late.join();
        });
        // An empty function is accepted and leaves no trace in the later drains.
        ThreadUtility::ExecuteOnMainThread({});
    });
    producer.join();
    // The producer has finished, so everything is queued, yet nothing has run: the callbacks wait
    // for a frame of the main thread.
    EXPECT_TRUE(ran.empty());
    host.Step();
    EXPECT_EQ(ran, (std::vector<std::string>{"A", "B"})) << "added during the drain: the next frame";
    host.Step();
    EXPECT_EQ(ran, (std::vector<std::string>{"A", "B", "C"}));

    bool now = false;
    // A call from the main thread skips the queue and has run by the time it returns, so no frame
    // is needed.
    ThreadUtility::ExecuteOnMainThread([&now] { now = true; });
    EXPECT_TRUE(now) << "on the main thread at once";
    EXPECT_TRUE(ThreadUtility::IsMainThread());
    std::thread([] { EXPECT_FALSE(ThreadUtility::IsMainThread()); }).join();
}

}  // namespace
}  // namespace Vantorin::Web

namespace Vantorin::Web {
namespace {

TEST(ThreadUtilityTest, MethodsRunOnANamedThreadAndReportTheirResult) {
    ::Engine::Testing::LogCapture log;
    // Written on the other thread and read after join, which makes the values visible here without
    // a lock.
    std::thread::id worker, callbackThread;
    auto thread = ThreadUtility::RunMethodInThread(
        "Loader", [&worker] { worker = std::this_thread::get_id(); },
        [&callbackThread] { callbackThread = std::this_thread::get_id(); });
    thread.join();
    EXPECT_NE(worker, std::this_thread::get_id());
    EXPECT_EQ(callbackThread, worker);
    EXPECT_EQ(log.Count("[Thread / Loader] Started"), 1);
    EXPECT_EQ(log.Count("[Thread / Loader] Result: Success"), 1);

    // An exception is caught on the thread and logged with its text, and the callback still runs,
    // so it signals the end of the method and not its success.
    bool calledBack = false;
    ThreadUtility::RunMethodInThread(
        "Broken", [] { throw std::runtime_error("boom"); }, [&calledBack] { calledBack = true; })
        .join();
    EXPECT_TRUE(calledBack);
    EXPECT_TRUE(log.Contains(::Engine::LogType::Error, "Exception while executing thread:\nboom"));
    EXPECT_EQ(log.Count("[Thread / Broken] Result: Unexpected error"), 1);

    calledBack = false;
    ThreadUtility::RunMethodInThread("None", nullptr, [&calledBack] { calledBack = true; }).join();
    EXPECT_FALSE(calledBack);
    // The capture spans the whole test, so the count includes the error from "Broken" as well as
    // the one for the null method, whose callback is not called.
    EXPECT_EQ(log.Count(::Engine::LogType::Error), 2);
    EXPECT_TRUE(log.Contains("Target method passed to the thread is null"));
}

}  // namespace
}  // namespace Vantorin::Web
