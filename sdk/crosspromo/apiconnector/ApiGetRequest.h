#pragma once

#include "platform/core/Task.h"
#include "sdk/crosspromo/apiconnector/AsyncExtensionMethods.h"
#include "sdk/crosspromo/apiconnector/Route.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace Vantorin::CrossPromo::WaterfallSource::ApiConnector::Networking {

// One GET of a base address, "/" and a route, on the engine's web request, sent once. Main thread.
// The exchange and its completion hold the request's shared state, never this object: destroying it
// aborts a running exchange, and a callback or awaited send of it then ends without touching anything.
class ApiGetRequest {
public:
    static constexpr const char* LOGPrefix = "[ApiConnector]";
    using RequestCallback = std::function<void(::Engine::Net::EngineWebRequest&)>;

    // std::out_of_range when the route has a marker without a value.
    ApiGetRequest(const std::string& url, const Route& route);
    virtual ~ApiGetRequest();
    ApiGetRequest(const ApiGetRequest&) = delete;
    ApiGetRequest& operator=(const ApiGetRequest&) = delete;

    // Engine::ArgumentException without a callback. A second send only warns, and calls back at once
    // when the first has already finished.
    void Send(RequestCallback requestCallback);
    // Ends when the request is done and HasSucceeded is set; with BlockThread it blocks the caller until
    // then and returns a finished task. A second send only warns.
    ::Engine::Task<> SendAsync();
    // Logs why the request failed.
    bool RequestSucceeded() const;

    bool HasSucceeded() const;
    bool IsDone() const;
    std::int64_t ResponseCode() const;
    bool IsSent() const;
    float Progress() const;
    std::optional<std::string> Error() const;
    // The body is kept in memory, which cannot fail: always none.
    std::optional<std::string> DownloadHandlerError() const;
    // Seconds; Engine::ArgumentOutOfRangeException naming "value" below 0.
    int Timeout() const;
    void SetTimeout(int value);

    bool BlockThread = false;

protected:
    struct State {
        std::shared_ptr<::Engine::Net::EngineWebRequest> request;
        std::optional<Async::WebRequestSendOperation> asyncOperation;
        bool hasSucceeded = false;
        // False once the ApiGetRequest is gone: nothing is reported for it any more.
        bool alive = true;
    };

    void SetRequestHeader(const std::string& name, const std::string& value);
    static bool RequestSucceeded(const State& state);

    std::shared_ptr<State> state_;

private:
    void WarnAlreadySent() const;
    static void StartSending(State& state);
    static ::Engine::Task<> CallBackWhenDone(std::shared_ptr<State> state, RequestCallback requestCallback);
    static ::Engine::Task<> FinishSend(std::shared_ptr<State> state, bool blockThread);
};

}  // namespace Vantorin::CrossPromo::WaterfallSource::ApiConnector::Networking
