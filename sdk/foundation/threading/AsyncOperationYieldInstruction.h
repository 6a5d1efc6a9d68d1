#pragma once

#include "platform/core/Event.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Task.h"

#include <functional>
#include <string>

namespace Vantorin {

// What a wait reads of an engine asynchronous operation; empty stands for no operation.
struct AsyncOperation {
    std::function<float()> progress;
    std::function<bool()> isDone;

    AsyncOperation() = default;
    AsyncOperation(std::function<float()> progress, std::function<bool()> isDone)
        : progress(std::move(progress)), isDone(std::move(isDone)) {}
    AsyncOperation(const ::Engine::SceneOperation& operation);
    explicit operator bool() const { return progress && isDone; }
};

// Waits, from a routine or a task (co_await), until the operation is done, reporting its progress on
// the way. The engine asks keepWaiting once per frame.
class AsyncOperationYieldInstruction {
public:
    explicit AsyncOperationYieldInstruction(AsyncOperation asyncOperation);
    virtual ~AsyncOperationYieldInstruction() = default;
    AsyncOperationYieldInstruction(const AsyncOperationYieldInstruction&) = delete;
    AsyncOperationYieldInstruction& operator=(const AsyncOperationYieldInstruction&) = delete;

    ::Engine::Event<float> ProgressChangedTo;

    virtual bool keepWaiting();
    // Ends when keepWaiting first answers false; the instruction must outlive the wait.
    ::Engine::Task<> Wait();
    auto operator co_await() { return Wait().operator co_await(); }

protected:
    AsyncOperationYieldInstruction() = default;
    void SetOperation(AsyncOperation operation) { asyncOperation = std::move(operation); }
    void UpdateProgress();

    AsyncOperation asyncOperation;
    float lastCheckedProgress = 0.0f;
};

class WaitForSceneLoad : public AsyncOperationYieldInstruction {
public:
    explicit WaitForSceneLoad(const std::string& sceneName,
                              ::Engine::SceneLoadMode loadMode = ::Engine::SceneLoadMode::Single);
    explicit WaitForSceneLoad(int buildIndex, ::Engine::SceneLoadMode loadMode = ::Engine::SceneLoadMode::Single);
};

class WaitForSceneUnload : public AsyncOperationYieldInstruction {
public:
    explicit WaitForSceneUnload(const std::string& sceneName);
    explicit WaitForSceneUnload(int buildIndex);
    explicit WaitForSceneUnload(const ::Engine::Scene& scene);
};

}  // namespace Vantorin
