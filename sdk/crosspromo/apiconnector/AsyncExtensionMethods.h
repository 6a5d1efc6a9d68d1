#pragma once

#include "platform/core/Task.h"
#include "platform/net/EngineWebRequest.h"

#include <coroutine>
#include <functional>
#include <memory>
#include <utility>

// Awaiting engine operations: a sent web request and any other engine task. Continuations resume on the
// main thread, as every awaited task does.
namespace Vantorin::CrossPromo::WaterfallSource::ApiConnector::Async {

// A sent engine web request and the operation that ends when the request is done.
struct WebRequestSendOperation {
    std::shared_ptr<::Engine::Net::EngineWebRequest> request;
    ::Engine::Task<bool> operation;

    bool IsDone() const { return request && request->isDone(); }
};

namespace Detail {
// Runs the continuation once the operation has ended, unless it was cancelled.
::Engine::Task<> RunWhenDone(::Engine::Task<> operation, std::function<void()> continuation);
using TaskWait = decltype(std::declval<const ::Engine::Task<>&>().operator co_await());
}  // namespace Detail

// Awaits a sent web request and yields the request once it is done.
class EngineWebRequestAwaiter {
public:
    explicit EngineWebRequestAwaiter(WebRequestSendOperation operation)
        : operation_(std::move(operation)), wait_(::Engine::Task<>(operation_.operation).operator co_await()) {}

    bool IsCompleted() const { return operation_.IsDone(); }
    void OnCompleted(std::function<void()> continuation) const {
        Detail::RunWhenDone(operation_.operation, std::move(continuation)).Forget();
    }
    std::shared_ptr<::Engine::Net::EngineWebRequest> GetResult() const { return operation_.request; }

    bool await_ready() const { return IsCompleted(); }
    template <class P>
    bool await_suspend(std::coroutine_handle<P> awaiting) {
        return wait_.await_suspend(awaiting);
    }
    std::shared_ptr<::Engine::Net::EngineWebRequest> await_resume() {
        wait_.await_resume();
        return GetResult();
    }

private:
    WebRequestSendOperation operation_;
    Detail::TaskWait wait_;
};

// Awaits any engine operation; it yields nothing, and a failure of the operation reaches the awaiter.
class AsyncOperationAwaiter {
public:
    explicit AsyncOperationAwaiter(::Engine::Task<> operation)
        : operation_(operation), wait_(operation.operator co_await()) {}

    bool IsCompleted() const { return operation_.IsCompleted(); }
    void OnCompleted(std::function<void()> continuation) const {
        Detail::RunWhenDone(operation_, std::move(continuation)).Forget();
    }
    void GetResult() const {}

    bool await_ready() const { return IsCompleted(); }
    template <class P>
    bool await_suspend(std::coroutine_handle<P> awaiting) {
        return wait_.await_suspend(awaiting);
    }
    void await_resume() { wait_.await_resume(); }

private:
    ::Engine::Task<> operation_;
    Detail::TaskWait wait_;
};

struct AsyncExtensionMethods {
    static EngineWebRequestAwaiter GetAwaiter(WebRequestSendOperation operation) {
        return EngineWebRequestAwaiter(std::move(operation));
    }
    static AsyncOperationAwaiter GetAwaiter(::Engine::Task<> operation) {
        return AsyncOperationAwaiter(std::move(operation));
    }
};

}  // namespace Vantorin::CrossPromo::WaterfallSource::ApiConnector::Async
