/*
 * Runs one HTTP exchange on its own thread and brings the outcome back to the main thread through
 * a state block shared by both. The worker gathers the body, delivers the outcome under a mutex
 * and then posts a step to the main thread. That step or a blocking wait, whichever comes first,
 * moves the outcome into the plain fields that the getters read. Progress changes while the
 * exchange runs, so those values are atomic.
 */
#include "platform/net/EngineWebRequest.h"

#include "platform/core/MainThreadQueue.h"
#include "platform/core/TaskCompletionSource.h"
#include "platform/runtime/Exceptions.h"

#include <condition_variable>
#include <mutex>
#include <stdexcept>

namespace Engine::Net {

// Held by shared pointer from the request, the worker and the posted step, so a step still queued
// when the request is destroyed has something valid to work on.
struct EngineWebRequest::State {
    TransferControl control;
    TaskCompletionSource<bool> completion;
    std::atomic<float> downloadProgress{0.0f};
    std::atomic<float> uploadProgress{0.0f};
    // Main thread only; written when the completion is applied.
    bool done = false;
    WebRequestResult result = WebRequestResult::InProgress;
    TransferError transferError = TransferError::None;
    std::string error;
    std::int64_t code = 0;
    std::vector<std::uint8_t> data;
    HttpHeaders headers;

    // The exchange's outcome, handed from its thread to whoever applies it first on the main thread:
    // the posted step or a caller blocked in WaitUntilDone.
    struct Outcome {
        TransferResult result;
        std::vector<std::uint8_t> data;
    };
    std::mutex outcomeMutex;
    std::condition_variable outcomeArrived;
    std::optional<Outcome> outcome;
    bool outcomeTaken = false;

    void Deliver(Outcome arrived) {
        {
            std::lock_guard lock(outcomeMutex);
            outcome = std::move(arrived);
        }
        outcomeArrived.notify_all();
    }
    // Main thread: publishes the outcome once, whichever caller comes first.
    void ApplyOutcome() {
        std::optional<Outcome> taken;
        {
            std::lock_guard lock(outcomeMutex);
            // Moving from an optional leaves it engaged, so outcomeTaken, not an empty outcome, is
            // what stops a second application.
            if (outcomeTaken || !outcome) return;
            outcomeTaken = true;
            taken = std::move(outcome);
        }
        TransferResult& transfer = taken->result;
        done = true;
        code = transfer.statusCode;
        headers = std::move(transfer.headers);
        data = std::move(taken->data);
        error = transfer.errorMessage;
        transferError = transfer.error;
        // An answer with an error status such as 404 becomes ProtocolError; every other failure,
        // time-outs and aborts included, becomes ConnectionError.
        result = transfer.Ok()                                 ? WebRequestResult::Success
                 : transfer.error == TransferError::HttpStatus ? WebRequestResult::ProtocolError
                                                               : WebRequestResult::ConnectionError;
        // Progress may never have been stored if the totals were unknown, so success sets both
        // values to complete.
        if (transfer.Ok()) {
            downloadProgress.store(1.0f);
            uploadProgress.store(1.0f);
        }
        // Comes last so that the result fields are already in place when the task completes.
        completion.TrySetResult(transfer.Ok());
    }
};

EngineWebRequest::EngineWebRequest(std::string url, std::string method)
    : url_(std::move(url)), method_(std::move(method)), state_(std::make_shared<State>()) {}

EngineWebRequest::~EngineWebRequest() {
    // Aborting first keeps the join from waiting out the whole exchange. The join itself is needed
    // because destroying a joinable std::thread terminates the program.
    state_->control.Abort();
    if (thread_.joinable()) thread_.join();
}

void EngineWebRequest::SetRequestHeader(std::string name, std::string value) {
    headers_.Set(std::move(name), std::move(value));
}

void EngineWebRequest::SetUploadData(std::vector<std::uint8_t> bytes) { upload_ = std::move(bytes); }

void EngineWebRequest::SetTimeout(int seconds) {
    if (seconds < 0) throw ArgumentOutOfRangeException("value", "The time-out cannot be negative.");
    timeoutSeconds_ = seconds;
}

Task<bool> EngineWebRequest::SendWebRequest() {
    if (sent_) throw std::logic_error("The web request was already sent.");
    // Stays set whatever the outcome, so a failed request cannot be sent again; a retry needs a
    // new object.
    sent_ = true;
    TransferRequest request;
    request.method = method_;
    request.url = url_;
    request.headers = headers_;
    request.body = upload_;
    request.timeoutMs = static_cast<long>(timeoutSeconds_) * 1000;
    request.followRedirects = followRedirects_;
    request.allowFileUrls = true;
    Task<bool> task = state_->completion.Task();
    // Captures the state and a finished copy of the settings but not the request object, so
    // setters called after sending do not reach the running exchange.
    thread_ = std::thread([state = state_, request = std::move(request)] {
        auto data = std::make_shared<std::vector<std::uint8_t>>();
        TransferCallbacks callbacks;
        callbacks.onBody = [&data](const BodyChunk& chunk) {
            data->insert(data->end(), chunk.data.begin(), chunk.data.end());
            return true;
        };
        callbacks.onProgress = [&state](std::int64_t sent, std::int64_t sendTotal, std::int64_t received,
                                        std::int64_t receiveTotal) {
            // A total of zero or less leaves the progress as it was, which also avoids a division
            // by zero; 50 of 200 bytes gives 0.25.
            if (sendTotal > 0) state->uploadProgress.store(static_cast<float>(sent) / static_cast<float>(sendTotal));
            if (receiveTotal > 0)
                state->downloadProgress.store(static_cast<float>(received) / static_cast<float>(receiveTotal));
        };
        // Braced initialisers are evaluated left to right, so the body is moved out only after
        // Perform has filled it.
        State::Outcome arrived{HttpTransport::Perform(request, callbacks, &state->control), std::move(*data)};
        // Must come before the post: a step that ran first would find no outcome and return, and
        // nothing would apply it later unless a caller waited.
        state->Deliver(std::move(arrived));
        MainThreadQueue::Post([state] { state->ApplyOutcome(); });
    });
    return task;
}

void EngineWebRequest::Abort() { state_->control.Abort(); }

void EngineWebRequest::WaitUntilDone() {
    if (!sent_) throw std::logic_error("The web request was not sent.");
    {
        std::unique_lock lock(state_->outcomeMutex);
        // The predicate also covers an outcome that arrived before the wait began or was already
        // applied by the posted step.
        state_->outcomeArrived.wait(lock, [this] { return state_->outcome.has_value() || state_->outcomeTaken; });
    }
    state_->ApplyOutcome();
}

bool EngineWebRequest::isDone() const { return state_->done; }
WebRequestResult EngineWebRequest::result() const { return state_->result; }
TransferError EngineWebRequest::transferError() const { return state_->transferError; }
const std::string& EngineWebRequest::error() const { return state_->error; }
std::int64_t EngineWebRequest::responseCode() const { return state_->code; }
const std::vector<std::uint8_t>& EngineWebRequest::downloadedData() const { return state_->data; }
std::string EngineWebRequest::downloadedText() const { return std::string(state_->data.begin(), state_->data.end()); }
std::optional<std::string> EngineWebRequest::GetResponseHeader(std::string_view name) const {
    return state_->headers.Get(name);
}
const HttpHeaders& EngineWebRequest::GetResponseHeaders() const { return state_->headers; }
float EngineWebRequest::downloadProgress() const { return state_->downloadProgress.load(); }
float EngineWebRequest::uploadProgress() const { return state_->uploadProgress.load(); }

}  // namespace Engine::Net
