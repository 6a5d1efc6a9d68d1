/*
 * Runs one HTTP exchange per Send on a thread-pool thread and reports its outcome through events
 * and a callback. Send copies the public settings, custom headers and payload bytes into a fresh
 * HttpRequest, then queues a work item that shares ownership of the WebRequest. That item blocks
 * on the exchange, turns the outcome into a WebResponse and passes it to FinalizeRequest, which
 * stores it before raising anything. Settings must therefore be in place before Send, and Response
 * is read after the outcome is raised.
 */
#include "sdk/foundation/web/WebRequest.h"

#include "platform/net/HttpRequest.h"
#include "platform/runtime/DateTime.h"
#include "platform/runtime/Exceptions.h"
#include "platform/runtime/ThreadPool.h"
#include "platform/runtime/TypeRegistry.h"
#include "sdk/foundation/logging/Log.h"
#include "sdk/foundation/threading/ThreadUtility.h"
#include "sdk/foundation/web/UrlEncodedPayload.h"

#include <charconv>
#include <exception>
#include <stdexcept>

namespace Vantorin::Web {
namespace {

using ::Engine::Net::HttpRequest;
using PropertySetter = void (*)(HttpRequest&, const std::string&);

// Accepts "true" and "false" in any letter case, without trimming; other text such as "1" or "
// true" throws. Through the setter table this is also the rule for a "Keep-Alive" header value.
bool ParseBool(const std::string& text) {
    if (::Engine::Net::EqualsIgnoreCase(text, "true")) return true;
    if (::Engine::Net::EqualsIgnoreCase(text, "false")) return false;
    throw ::Engine::FormatException("String '" + text + "' was not recognized as a valid Boolean.");
}

// Parses the whole text as a decimal number. from_chars takes no leading "+", so one is skipped
// first; "+42" gives 42, while "", "42x" and " 42" throw FormatException.
std::int64_t ParseInt64(const std::string& text) {
    std::int64_t value = 0;
    const char* begin = text.data();
    const char* end = text.data() + text.size();
    if (begin != end && *begin == '+') ++begin;
    auto [at, error] = std::from_chars(begin, end, value);
    if (error == std::errc::result_out_of_range)
        throw ::Engine::OverflowException("Value was either too large or too small for an Int64.");
    if (error != std::errc() || at != end || begin == end)
        throw ::Engine::FormatException("The input string '" + text + "' was not in a correct format.");
    return value;
}

// The typed request properties by name, as the header map names them.
const std::map<std::string, PropertySetter, CaseInsensitiveLess>& PropertySetters() {
    // The keys must match the values of HeaderProperties, because Send looks them up with at(),
    // which throws std::out_of_range for a missing one. A new restricted header needs an entry
    // both here and in RestrictedHeaders.
    static const std::map<std::string, PropertySetter, CaseInsensitiveLess> setters = {
        {"Accept", [](HttpRequest& r, const std::string& v) { r.accept = v; }},
        {"Connection", [](HttpRequest& r, const std::string& v) { r.connection = v; }},
        {"ContentLength", [](HttpRequest& r, const std::string& v) { r.contentLength = ParseInt64(v); }},
        {"ContentType", [](HttpRequest& r, const std::string& v) { r.contentType = v; }},
        {"Date", [](HttpRequest& r, const std::string& v) { r.date = ::Engine::DateTime::Parse(v); }},
        {"Expect", [](HttpRequest& r, const std::string& v) { r.expect = v; }},
        {"Host", [](HttpRequest& r, const std::string& v) { r.host = v; }},
        {"IfModifiedSince",
         [](HttpRequest& r, const std::string& v) { r.ifModifiedSince = ::Engine::DateTime::Parse(v); }},
        {"KeepAlive", [](HttpRequest& r, const std::string& v) { r.keepAlive = ParseBool(v); }},
        {"ProxyConnection", [](HttpRequest& r, const std::string& v) { r.proxyConnection = v; }},
        {"Range", [](HttpRequest& r, const std::string& v) { r.range = v; }},
        {"Referer", [](HttpRequest& r, const std::string& v) { r.referer = v; }},
        {"TransferEncoding", [](HttpRequest& r, const std::string& v) { r.transferEncoding = v; }},
        {"UserAgent", [](HttpRequest& r, const std::string& v) { r.userAgent = v; }},
    };
    return setters;
}

}  // namespace

// Folds only ASCII letters, independent of the locale, so "content-type" and "Content-Type" are
// the same key in a map that uses this order.
bool CaseInsensitiveLess::operator()(const std::string& a, const std::string& b) const {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [&lower](char x, char y) { return lower(x) < lower(y); });
}

const std::vector<std::string>& WebRequest::RestrictedHeaders() {
    static const std::vector<std::string> names = {
        "Accept", "Connection", "Content-Length",    "Content-Type", "Date",
        "Expect", "Host",       "If-Modified-Since", "Keep-Alive",   "Proxy-Connection",
        "Range",  "Referer",    "Transfer-Encoding", "User-Agent"};
    return names;
}

const std::map<std::string, std::string, CaseInsensitiveLess>& WebRequest::HeaderProperties() {
    // Built once, on first use, from RestrictedHeaders: "If-Modified-Since" maps to
    // "IfModifiedSince", the name of its setter.
    static const auto properties = [] {
        std::map<std::string, std::string, CaseInsensitiveLess> map;
        for (const auto& name : RestrictedHeaders()) {
            std::string property;
            for (char c : name)
                if (c != '-') property += c;
            map.emplace(name, property);
        }
        return map;
    }();
    return properties;
}

WebRequest::WebRequest(std::string url) : WebRequest(std::move(url), std::make_shared<UrlEncodedPayload>()) {}

WebRequest::WebRequest(std::string url, std::shared_ptr<IWebRequestPayload> payload)
    : Url(std::move(url)),
      DispatchEventsInMainThread(DispatchEventsToMainThreadByDefault.load()),
      Payload(std::move(payload)) {
    // A null payload becomes an empty query, which makes the request a plain GET. ContentType and
    // Method are copied from the payload here only, so assigning another Payload later leaves both
    // as they were.
    if (!Payload) Payload = std::make_shared<UrlEncodedPayload>();
    ContentType = Payload->ContentType();
    Method = Payload->DefaultMethod();
}

WebRequest::~WebRequest() = default;

std::string WebRequest::FullUrl() const { return Payload && Payload->AttachToUri() ? Url + Payload->Payload() : Url; }

void WebRequest::SetRequestHeader(const std::string& name, const std::string& value) { customHeaders[name] = value; }

void WebRequest::Send() { Send(nullptr); }

void WebRequest::Send(std::function<void()> callback) {
    // The lock yields null when no std::shared_ptr owns the request. Otherwise self goes to the
    // work item and keeps the request alive until the exchange has been finalized.
    auto self = weak_from_this().lock();
    if (!self) throw std::logic_error("A WebRequest is sent through the std::shared_ptr that owns it.");
    sendCallback = std::move(callback);

    auto request = std::make_shared<HttpRequest>(FullUrl());
    request->contentType = ContentType;
    request->timeoutMs = Timeout;
    request->method = Method;
    request->decompress = AutomaticDecompression;
    // Restricted headers go to typed properties, the rest to the header collection. This runs
    // after the defaults above, so a custom "Content-Type" replaces ContentType. A malformed value
    // throws here, before anything is queued.
    for (const auto& [name, value] : customHeaders) {
        auto property = HeaderProperties().find(name);
        if (property != HeaderProperties().end())
            PropertySetters().at(property->second)(*request, value);
        else
            request->headers.Set(name, value);
    }
    if (!Authorization.empty()) request->headers.Set("Authorization", Authorization);
    // The text form is never the body: a payload that sends one gives its bytes.
    if (Payload && Payload->BinaryData()) {
        request->body = *Payload->BinaryData();
        // Set after the custom headers, so the real body size replaces a "Content-Length" given
        // there.
        request->contentLength = static_cast<std::int64_t>(request->body->size());
    }
    // Must be assigned before the work item is queued, since the pool thread reads
    // internalRequest.
    internalRequest = std::move(request);
    sent_.store(true);
    RequestProcessor::CreateRequest(std::move(self));
}

void WebRequest::Abort() {
    // The local copy keeps the HttpRequest alive during the call. Before the first Send there is
    // none, and Abort does nothing.
    if (auto request = internalRequest) request->Abort();
}

std::optional<std::string> WebRequest::GetResponseHeader(const std::string& name) const {
    // Gives no value before Send and for as long as the exchange has no response headers.
    if (!internalRequest || !internalRequest->ResponseHeaders()) return std::nullopt;
    return internalRequest->ResponseHeaders()->Get(name);
}

void WebRequest::FinalizeRequest(WebResponse response) {
    const bool success = response.success;
    // Stored first, so that handlers can already read Response. The order is then Succeeded or
    // Failed, Executed, and last the callback.
    Response = std::move(response);
    ExecuteEvent(success ? Succeeded : Failed);
    ExecuteEvent(Executed);
    // The exchange empties sendCallback, so whatever it captured, possibly this request itself, is
    // not held afterwards.
    ExecuteEvent(std::exchange(sendCallback, nullptr));
}

void WebRequest::ExecuteEvent(::Engine::Event<>& event) {
    if (event.Empty()) return;
    if (!DispatchEventsInMainThread) {
        event.Raise();
        return;
    }
    // The event is a member captured by reference, so self must travel with it to keep the request
    // alive until the main thread raises it.
    Utility::ThreadUtility::ExecuteOnMainThread([self = shared_from_this(), &event] { event.Raise(); });
}

void WebRequest::ExecuteEvent(std::function<void()> callback) {
    if (!callback) return;
    if (DispatchEventsInMainThread)
        Utility::ThreadUtility::ExecuteOnMainThread(std::move(callback));
    else
        callback();
}

void RequestProcessor::CreateRequest(std::shared_ptr<WebRequest> request) {
    if (!request) throw ::Engine::ArgumentException("A request to run is required (request).");
    ::Engine::ThreadPool::QueueUserWorkItem([request = std::move(request)] { HttpRequestThreadProcessor(request); });
}

void RequestProcessor::HttpRequestThreadProcessor(const std::shared_ptr<WebRequest>& request) {
    WebResponse response;
    try {
        ::Engine::Net::HttpOutcome outcome = request->internalRequest->GetResponse();
        if (outcome.Ok())
            response.success = true;
        else
            response.message = outcome.errorMessage;
        // Checked apart from Ok(), so a failed outcome that carries a response still delivers its
        // body and status code.
        if (outcome.response) {
            response.cachedText.assign(outcome.response->body.begin(), outcome.response->body.end());
            response.code = outcome.response->statusCode;
        }
    } catch (const std::exception& e) {
        // Drops anything filled in before the exception, leaving a failure with code 0 and an
        // empty message; the details go to the log only.
        response = WebResponse();
        Log::ErrorFormat("Unhandled exception with request ({0})\n{1}",
                         ::Engine::TypeRegistry::Instance().NameOf(typeid(e)), std::string(e.what()));
    }
    // Reached after an exception too, so waiting callers still get an outcome. It stands outside
    // the try, so what a handler throws is not handled as a failed exchange.
    request->FinalizeRequest(std::move(response));
}

}  // namespace Vantorin::Web
