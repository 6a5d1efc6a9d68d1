/*
 * Turns an engine operation into a wait that is polled: every check first reports progress, then
 * asks whether the operation is done. The scene classes start their load or unload while being
 * constructed, so the work is under way before anyone waits.
 */
#include "sdk/foundation/threading/AsyncOperationYieldInstruction.h"

#include "platform/core/Waits.h"
#include "sdk/foundation/logging/Log.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Vantorin {

AsyncOperation::AsyncOperation(const ::Engine::SceneOperation& operation) {
    // An invalid operation leaves both functions empty, which makes the object test as false.
    if (!operation.IsValid()) return;
    progress = [operation] { return operation.progress(); };
    isDone = [operation] { return operation.isDone(); };
}

AsyncOperationYieldInstruction::AsyncOperationYieldInstruction(AsyncOperation operation)
    : asyncOperation(std::move(operation)) {
    if (!asyncOperation)
        Log::Error("AsyncOperation that is assigned in the constructor is null. This is not supported.");
}

bool AsyncOperationYieldInstruction::keepWaiting() {
    if (!asyncOperation) {
        Log::Error("AsyncOperation has to be set in the constructor of the AsyncOperationYieldInstruction.");
        // With no operation the wait ends at once instead of hanging.
        return false;
    }
    // Comes before the done check, so the final progress is still reported on the call that ends
    // the wait.
    UpdateProgress();
    return !asyncOperation.isDone();
}

void AsyncOperationYieldInstruction::UpdateProgress() {
    const float progress = asyncOperation.progress();
    const float larger = std::max(std::fabs(progress), std::fabs(lastCheckedProgress));
    // The tolerance scales with the values: from 0.4999999 to 0.5 the step of about 1e-7 is under
    // 5e-7 and is ignored. The tiny floor matters at 0, where the scaled part is 0 and an
    // unchanged 0 would otherwise raise the event at every check.
    const float tolerance = std::max(1e-6f * larger, 8.0f * std::numeric_limits<float>::denorm_min());
    if (std::fabs(progress - lastCheckedProgress) < tolerance) return;
    lastCheckedProgress = progress;
    ProgressChangedTo.Raise(progress);
}

::Engine::Task<> AsyncOperationYieldInstruction::Wait() {
    if (!keepWaiting()) co_return;
    auto waiting = [this] { return keepWaiting(); };
    co_await ::Engine::Tasks::WaitWhileTrue(waiting);
}

WaitForSceneLoad::WaitForSceneLoad(const std::string& sceneName, ::Engine::SceneLoadMode loadMode)
    : AsyncOperationYieldInstruction(::Engine::SceneManager::LoadSceneAsync(sceneName, loadMode)) {}
WaitForSceneLoad::WaitForSceneLoad(int buildIndex, ::Engine::SceneLoadMode loadMode)
    : AsyncOperationYieldInstruction(::Engine::SceneManager::LoadSceneAsync(buildIndex, loadMode)) {}

WaitForSceneUnload::WaitForSceneUnload(const std::string& sceneName)
    : AsyncOperationYieldInstruction(::Engine::SceneManager::UnloadSceneAsync(sceneName)) {}
WaitForSceneUnload::WaitForSceneUnload(int buildIndex)
    : AsyncOperationYieldInstruction(::Engine::SceneManager::UnloadSceneAsync(buildIndex)) {}
WaitForSceneUnload::WaitForSceneUnload(const ::Engine::Scene& scene)
    : AsyncOperationYieldInstruction(::Engine::SceneManager::UnloadSceneAsync(scene)) {}

}  // namespace Vantorin
