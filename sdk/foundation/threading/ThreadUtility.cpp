#include "sdk/foundation/threading/ThreadUtility.h"

#include "platform/core/CancellationToken.h"
#include "platform/core/Application.h"
#include "platform/core/FrameHooks.h"
#include "platform/runtime/Exceptions.h"
#include "sdk/foundation/logging/Log.h"

#include <chrono>
#include <exception>
#include <pthread.h>

namespace Vantorin::Utility {
namespace {

std::atomic<std::int32_t> nextThreadId{1};

// Until the SDK's per-frame host drains the queue, the engine's Update phase does, in the frames the
// host did not (it drains earlier in the same phase). The first drain also records the main thread
// when no load hook did.
// Counts frames for the one-drain-a-frame rule; unlike the engine's frame count it never starts over.
std::atomic<std::int64_t> frameSerial{0};

const bool drainHooked = [] {
    ::Engine::FrameHooks::Add(::Engine::FramePhase::BeginFrame, [] { frameSerial.fetch_add(1); });
    ::Engine::FrameHooks::Add(::Engine::FramePhase::Update, [] {
        if (!ThreadUtility::WasDispatched() && !ThreadUtility::IsMainThread()) ThreadUtility::SetMainThreadId();
        ThreadUtility::InvokeAwaitingCallbacks();
    });
    return true;
}();

void NameThread(const std::string& name) {
    const std::string shortName = name.substr(0, 15);  // the system's limit
    pthread_setname_np(pthread_self(), shortName.c_str());
}

}  // namespace

std::int32_t ThreadUtility::CurrentThreadId() {
    thread_local const std::int32_t id = nextThreadId.fetch_add(1);
    return id;
}

void ThreadUtility::SetMainThreadId() { mainThreadId.store(CurrentThreadId()); }

bool ThreadUtility::IsMainThread() { return CurrentThreadId() == mainThreadId.load(); }

void ThreadUtility::ExecuteOnMainThread(Callback callback) {
    (void)drainHooked;
    if (!callback) return;
    if (IsMainThread()) {
        if (!wasDispatched.load())
            Log::Warning(
                "The main thread dispatcher method was never called. Make sure that the method "
                "ThreadUtility.InvokeAwaitingCallbacks is invoked, or that EngineBehaviourHost service is installed "
                "for Engine.");
        callback();
        return;
    }
    auto current = awaitingCallbacks.load();
    while (true) {
        auto extended = std::make_shared<CallbackList>(*current);
        extended->push_back(callback);
        std::shared_ptr<const CallbackList> replacement = std::move(extended);
        if (awaitingCallbacks.compare_exchange_weak(current, replacement)) return;
    }
}

void ThreadUtility::InvokeAwaitingCallbacks() {
    (void)drainHooked;
    const std::int64_t frame = frameSerial.load();
    // One drain a frame: what a callback queues during the drain waits for the next frame.
    if (::Engine::Application::isInFrame() && lastDrainFrame.exchange(frame) == frame) return;
    if (!::Engine::Application::isInFrame()) lastDrainFrame.store(frame);
    wasDispatched.store(true);
    const auto taken = awaitingCallbacks.exchange(std::make_shared<const CallbackList>());
    for (const auto& callback : *taken) {
        try {
            callback();
        } catch (...) {
            Log::ErrorFormat("Exception in a callback handed to the main thread:\n{0}",
                             ::Engine::MessageOf(std::current_exception(), "unknown exception"));
        }
    }
}

std::vector<ThreadUtility::Callback> ThreadUtility::AwaitingCallbacks() { return *awaitingCallbacks.load(); }

// An error raised while the thread was being aborted, with the abort as its inner error
// (std::throw_with_nested).
static bool CarriesAbort(const std::exception& error) {
    const auto* nested = dynamic_cast<const std::nested_exception*>(&error);
    if (!nested || !nested->nested_ptr()) return false;
    try {
        nested->rethrow_nested();
    } catch (const ::Engine::OperationCanceledException&) {
        return true;
    } catch (...) {}
    return false;
}

// The thread procedure of both forms: `run` does the work and answers the result text, or throws.
static std::thread StartNamedThread(std::string name, std::function<std::string()> run,
                                    ThreadUtility::Callback callback) {
    return std::thread([name = std::move(name), run = std::move(run), callback = std::move(callback)] {
        NameThread(name);
        Log::InfoFormat("[Thread / {0}] Started", name);
        std::string result;
        try {
            result = run();
        } catch (const ::Engine::OperationCanceledException&) {
            Log::Error("Thread aborted while executing " + name);
            result = "Aborted";
        } catch (const std::exception& e) {
            if (CarriesAbort(e)) {
                Log::Error("Thread aborted with nested exception while executing " + name);
                result = "Aborted with nested exception";
            } else {
                Log::ErrorFormat("Exception while executing thread:\n{0}", std::string(e.what()));
                result = "Unexpected error";
            }
        }
        Log::InfoFormat("[Thread / {0}] Result: {1}", name, result);
        if (callback) callback();
    });
}

std::thread ThreadUtility::RunMethodInThread(std::string name, Callback targetMethod, Callback callback) {
    if (!targetMethod) return std::thread([] { Log::Error("Target method passed to the thread is null"); });
    return StartNamedThread(
        std::move(name),
        [targetMethod = std::move(targetMethod)] {
            targetMethod();
            return std::string("Success");
        },
        std::move(callback));
}

std::thread ThreadUtility::RunMethodInThreadAsync(std::string name, std::function<::Engine::Task<>()> targetMethod,
                                                  Callback callback) {
    if (!targetMethod) return std::thread([] { Log::Error("Target method passed to the thread is null"); });
    return StartNamedThread(
        std::move(name),
        [targetMethod = std::move(targetMethod)] {
            ::Engine::Task<> task = targetMethod();
            // Tasks continue on the main thread; this thread only waits for the end.
            while (!task.IsCompleted()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            if (task.IsCanceled()) return std::string("Async task cancelled.");
            task.GetResult();
            return std::string("Success");
        },
        std::move(callback));
}

void ThreadUtility::ResetForTests() {
    wasDispatched.store(false);
    mainThreadId.store(0);
    lastDrainFrame.store(-1);
    awaitingCallbacks.store(std::make_shared<const CallbackList>());
}

}  // namespace Vantorin::Utility
