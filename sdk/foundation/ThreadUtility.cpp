/*
 * Hands callbacks from other threads to the main thread and runs work on dedicated, named threads.
 * ExecuteOnMainThread either calls at once or queues, and InvokeAwaitingCallbacks empties the
 * queue. SetMainThreadId has to come first, since until then no thread counts as the main one and
 * everything is queued. The thread runners share RunGuarded, which logs the start and the outcome
 * and then calls the completion callback. The queue is an immutable list behind an atomic pointer,
 * replaced whole on every change.
 */
#include "sdk/foundation/ThreadUtility.h"

#include "sdk/foundation/Log.h"

#include <pthread.h>

#include <atomic>
#include <chrono>
#include <exception>
#include <optional>

namespace Vantorin::Utility {
namespace {

using CallbackList = std::vector<ThreadUtility::Callback>;

// A default thread id belongs to no running thread and stands for "not set". The callback list
// starts out empty rather than null, because Append dereferences it.
struct State {
    std::atomic<bool> wasDispatched{false};
    std::atomic<std::thread::id> mainThreadId{std::thread::id()};
    std::atomic<std::shared_ptr<const CallbackList>> awaitingCallbacks{std::make_shared<const CallbackList>()};
};

// Built on first use, so it is ready even for callers that run during static initialisation.
State& Shared() {
    static State state;
    return state;
}

void Append(ThreadUtility::Callback callback) {
    auto& list = Shared().awaitingCallbacks;
    std::shared_ptr<const CallbackList> current = list.load();
    std::shared_ptr<const CallbackList> next;
    // A failed exchange reloads current, so the next round copies the newer list and loses no
    // other thread's callback. For the same reason the callback is copied, not moved: another
    // round may need it.
    do {
        auto grown = std::make_shared<CallbackList>(*current);
        grown->push_back(callback);
        next = std::move(grown);
    } while (!list.compare_exchange_weak(current, next));
}

std::string Describe(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown exception";
    }
}

// Names the thread for debuggers; the system keeps at most 15 characters.
void NameCurrentThread(const std::string& name) {
    // A longer name would be refused by the system, not shortened, hence the cut.
    pthread_setname_np(pthread_self(), name.substr(0, 15).c_str());
}

// Runs the work of one dedicated thread and reports how it ended.
void RunGuarded(const std::string& name, const std::function<std::optional<std::string>()>& work,
                const ThreadUtility::Callback& callback) {
    NameCurrentThread(name);
    Log::InfoFormat("[Thread / {0}] Started", name);
    std::string result = "Success";
    try {
        // Work that returns no text keeps "Success"; returned text replaces it in the log.
        if (auto outcome = work()) result = *outcome;
    } catch (const std::exception& e) {
        Log::ErrorFormat("Exception while executing thread:\n{0}", std::string(e.what()));
        result = "Unexpected error";
    } catch (...) {
        Log::ErrorFormat("Exception while executing thread:\n{0}", std::string("unknown exception"));
        result = "Unexpected error";
    }
    Log::InfoFormat("[Thread / {0}] Result: {1}", name, result);
    // Runs on the worker thread, after a failure as well as after success.
    if (callback) callback();
}

}  // namespace

void ThreadUtility::SetMainThreadId() { Shared().mainThreadId.store(std::this_thread::get_id()); }

bool ThreadUtility::IsMainThread() {
    const auto id = Shared().mainThreadId.load();
    return id != std::thread::id() && id == std::this_thread::get_id();
}

// On the main thread the callback runs before this returns, ahead of those still queued, and its
// exceptions reach the caller.
void ThreadUtility::ExecuteOnMainThread(Callback callback) {
    if (!callback) return;
    if (!IsMainThread()) {
        Append(std::move(callback));
        return;
    }
    if (!Shared().wasDispatched.load())
        Log::Warning(
            "The main thread dispatcher method was never called. Make sure that the method "
            "ThreadUtility.InvokeAwaitingCallbacks is invoked, or that EngineBehaviourHost service is installed for "
            "Engine.");
    callback();
}

void ThreadUtility::InvokeAwaitingCallbacks() {
    auto& state = Shared();
    state.wasDispatched.store(true);
    // Takes the whole list in one step. Callbacks queued while these run land in the new list and
    // wait for the next call, so a callback that queues another cannot keep this loop going.
    const auto taken = state.awaitingCallbacks.exchange(std::make_shared<const CallbackList>());
    if (!taken) return;
    for (const auto& callback : *taken) {
        // Caught one by one, so a throwing callback does not stop those after it.
        try {
            callback();
        } catch (...) {
            Log::ErrorFormat("Exception in a callback handed to the main thread:\n{0}", Describe(std::current_exception()));
        }
    }
}

// A copy of the moment; the queue itself keeps its callbacks.
std::vector<ThreadUtility::Callback> ThreadUtility::AwaitingCallbacks() { return *Shared().awaitingCallbacks.load(); }

bool ThreadUtility::WasDispatched() { return Shared().wasDispatched.load(); }

// The caller must join or detach the returned thread before it is destroyed. With a null target
// only the error is logged, and the completion callback is not called.
std::thread ThreadUtility::RunMethodInThread(Callback targetMethod, std::string threadName, Callback callback) {
    return std::thread([targetMethod = std::move(targetMethod), name = std::move(threadName), callback = std::move(callback)] {
        if (!targetMethod) {
            Log::Error("Target method passed to the thread is null");
            return;
        }
        RunGuarded(name, [&]() -> std::optional<std::string> {
            targetMethod();
            return std::nullopt;
        }, callback);
    });
}

// The thread stays occupied until the task completes. The main thread must not join it while the
// task still needs main thread frames, or neither would finish.
std::thread ThreadUtility::RunMethodInThreadAsync(std::function<::Engine::Task<>()> targetMethod, std::string threadName,
                                                  Callback callback) {
    return std::thread([targetMethod = std::move(targetMethod), name = std::move(threadName), callback = std::move(callback)] {
        if (!targetMethod) {
            Log::Error("Target method passed to the thread is null");
            return;
        }
        RunGuarded(name, [&]() -> std::optional<std::string> {
            ::Engine::Task<> task = targetMethod();
            // The task may finish through the main thread's frames; this thread only waits.
            while (task.IsValid() && !task.IsCompleted()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            // Cancellation is reported as an ordinary result text, without the error log an
            // exception gets.
            if (task.IsCanceled()) {
                (void)task.Exception();
                return std::string("Async task cancelled.");
            }
            // An exception thrown here is logged by RunGuarded. A task that is not valid skips
            // both the wait and this call, and counts as success.
            if (task.IsValid()) task.GetResult();
            return std::nullopt;
        }, callback);
    });
}

// Three separate stores, so no other thread should be using the state meanwhile. Queued callbacks
// are dropped without being run.
void ThreadUtility::ResetForTests() {
    auto& state = Shared();
    state.wasDispatched.store(false);
    state.mainThreadId.store(std::thread::id());
    state.awaitingCallbacks.store(std::make_shared<const CallbackList>());
}

}  // namespace Vantorin::Utility
