#pragma once

#include "platform/core/Event.h"
#include "sdk/foundation/web/WebRequestPayload.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Engine::Net {
class HttpRequest;
}

namespace Vantorin::Web {

struct CaseInsensitiveLess {
    bool operator()(const std::string& a, const std::string& b) const;
};

class WebResponse {
public:
    std::string cachedText;
    std::string message;
    std::int32_t code = 0;  // 0: no HTTP answer
    bool success = false;

    const std::string& Text() const { return cachedText; }
};

// The SDK's own blocking HTTP request, run on a thread-pool thread. Its events and the send callback
// run there too, unless DispatchEventsInMainThread hands them to the main thread. Owned through a
// std::shared_ptr, which the running work item shares.
class WebRequest : public std::enable_shared_from_this<WebRequest> {
public:
    static inline std::atomic<bool> DispatchEventsToMainThreadByDefault{false};
    static const std::vector<std::string>& RestrictedHeaders();
    // Each restricted header's typed request property: its name without "-".
    static const std::map<std::string, std::string, CaseInsensitiveLess>& HeaderProperties();

    explicit WebRequest(std::string url);
    WebRequest(std::string url, std::shared_ptr<IWebRequestPayload> payload);
    ~WebRequest();

    std::string Url;
    std::string ContentType;
    std::string Method;
    std::int32_t Timeout = 10000;  // milliseconds
    std::string Authorization;
    bool DispatchEventsInMainThread = false;
    std::shared_ptr<IWebRequestPayload> Payload;
    std::optional<WebResponse> Response;
    bool AutomaticDecompression = false;

    ::Engine::Event<> Succeeded;
    ::Engine::Event<> Failed;
    ::Engine::Event<> Executed;

    std::string FullUrl() const;
    void SetRequestHeader(const std::string& name, const std::string& value);
    // Set-up errors (an invalid URL, a malformed restricted header) are raised here, before any event.
    // std::logic_error when the request is not owned by a std::shared_ptr.
    void Send();
    void Send(std::function<void()> callback);
    void Abort();
    std::optional<std::string> GetResponseHeader(const std::string& name) const;
    bool HasResponse() const { return Response.has_value(); }
    bool Sent() const { return sent_.load(); }

private:
    friend class RequestProcessor;
    void FinalizeRequest(WebResponse response);
    void ExecuteEvent(::Engine::Event<>& event);
    void ExecuteEvent(std::function<void()> callback);

    std::map<std::string, std::string> customHeaders;
    std::function<void()> sendCallback;
    std::shared_ptr<::Engine::Net::HttpRequest> internalRequest;
    std::atomic<bool> sent_{false};
};

class RequestProcessor {
public:
    static void Init() {}
    // Queues the request's exchange as a thread-pool work item.
    static void CreateRequest(std::shared_ptr<WebRequest> request);

private:
    static void HttpRequestThreadProcessor(const std::shared_ptr<WebRequest>& request);
};

}  // namespace Vantorin::Web
