/*
 * Sends one GET and reports its end through a callback or a task. Both ways go through
 * StartSending, which stores the operation in the shared state; its presence is what IsSent reads
 * and what turns a repeated send away. The coroutines that wait for the end hold that state by
 * shared pointer and check its alive flag before they report, since the request object may be gone
 * by then.
 */
#include "sdk/crosspromo/apiconnector/ApiGetRequest.h"

#include "platform/runtime/Exceptions.h"
#include "sdk/foundation/logging/Log.h"

namespace Vantorin::CrossPromo::WaterfallSource::ApiConnector::Networking {

using ::Engine::Net::WebRequestResult;

ApiGetRequest::ApiGetRequest(const std::string& url, const Route& route) : state_(std::make_shared<State>()) {
    state_->request = std::make_shared<::Engine::Net::EngineWebRequest>(url + "/" + route.Build(), "GET");
}

ApiGetRequest::~ApiGetRequest() {
    // Cleared before Abort, so whatever the abort completes already finds the flag down and
    // reports nothing.
    state_->alive = false;
    state_->request->Abort();
}

void ApiGetRequest::SetRequestHeader(const std::string& name, const std::string& value) {
    state_->request->SetRequestHeader(name, value);
}

// ---- sending ----

void ApiGetRequest::WarnAlreadySent() const {
    Log::WarningFormat("{0} Request has already been sent. To see if the request has been finished check {1} property.",
                       LOGPrefix, "IsDone");
}

void ApiGetRequest::StartSending(State& state) {
    auto operation = state.request->SendWebRequest();
    // Stored only after SendWebRequest has returned: if that throws, IsSent stays false.
    state.asyncOperation = Async::WebRequestSendOperation{state.request, std::move(operation)};
}

void ApiGetRequest::Send(RequestCallback requestCallback) {
    if (!requestCallback) throw ::Engine::ArgumentException("Cannot be null:requestCallback");
    if (IsSent()) {
        WarnAlreadySent();
        // While the first exchange is still running, the new callback is dropped, not queued.
        if (IsDone()) requestCallback(*state_->request);
        return;
    }
    StartSending(*state_);
    // Nobody awaits this task; the copied state pointer keeps the exchange's data alive.
    // hasSucceeded is not touched on this path, so JsonApiGetRequest sets it inside the callback
    // it passes.
    CallBackWhenDone(state_, std::move(requestCallback)).Forget();
}

::Engine::Task<> ApiGetRequest::CallBackWhenDone(std::shared_ptr<State> state, RequestCallback requestCallback) {
    co_await Async::AsyncExtensionMethods::GetAwaiter(*state->asyncOperation);
    if (state->alive) requestCallback(*state->request);
}

::Engine::Task<> ApiGetRequest::SendAsync() {
    if (IsSent()) {
        WarnAlreadySent();
        return ::Engine::Tasks::CompletedTask();
    }
    StartSending(*state_);
    return FinishSend(state_, BlockThread);
}

::Engine::Task<> ApiGetRequest::FinishSend(std::shared_ptr<State> state, bool blockThread) {
    // The blocking branch never suspends, so the task is already finished when SendAsync returns.
    if (blockThread)
        state->request->WaitUntilDone();
    else
        co_await Async::AsyncExtensionMethods::GetAwaiter(*state->asyncOperation);
    if (!state->alive) co_return;
    state->hasSucceeded = RequestSucceeded(*state);
    if (state->hasSucceeded)
        Log::InfoFormat("{0} Api get request succeeded with code {1}. Full Url: {2}.", LOGPrefix,
                        state->request->responseCode(), state->request->url());
}

// ---- outcome ----

bool ApiGetRequest::RequestSucceeded() const { return RequestSucceeded(*state_); }

bool ApiGetRequest::RequestSucceeded(const State& state) {
    const auto& request = *state.request;
    // The result is read only once the request is done; before that the switch takes InProgress,
    // logs an error and answers false.
    switch (request.isDone() ? request.result() : WebRequestResult::InProgress) {
        case WebRequestResult::InProgress:
            Log::ErrorFormat("{0} Request has not finished yet.", LOGPrefix);
            return false;
        case WebRequestResult::ConnectionError:
            Log::ErrorFormat("{0} A connection error occured during a network call. Error: {1}", LOGPrefix,
                             request.error());
            return false;
        case WebRequestResult::ProtocolError:
            Log::ErrorFormat(
                "{0} The request succeeded in communicating with the server, but received an error defined by "
                "connection protocol. "
                "Error: {1}.",
                LOGPrefix, request.error());
            return false;
        case WebRequestResult::Success: return true;
    }
    // Reached only by a value outside the four cases.
    return false;
}

bool ApiGetRequest::HasSucceeded() const { return state_->hasSucceeded; }
bool ApiGetRequest::IsDone() const { return state_->request->isDone(); }
std::int64_t ApiGetRequest::ResponseCode() const { return state_->request->responseCode(); }
bool ApiGetRequest::IsSent() const { return state_->asyncOperation.has_value(); }

float ApiGetRequest::Progress() const {
    if (!IsSent()) return 0.0f;
    // A finished request counts as 1 even when it failed.
    return IsDone() ? 1.0f : state_->request->downloadProgress();
}

std::optional<std::string> ApiGetRequest::Error() const {
    const std::string& error = state_->request->error();
    // An empty text from the web request means no error.
    return error.empty() ? std::nullopt : std::optional<std::string>(error);
}

std::optional<std::string> ApiGetRequest::DownloadHandlerError() const { return std::nullopt; }

int ApiGetRequest::Timeout() const { return state_->request->timeout(); }
void ApiGetRequest::SetTimeout(int value) { state_->request->SetTimeout(value); }

}  // namespace Vantorin::CrossPromo::WaterfallSource::ApiConnector::Networking
