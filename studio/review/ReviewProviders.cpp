/*
 * Fetches review info from the store and spends it on one launch, both as routines spread over
 * frames. A review that finds no info starts a fetch of its own and waits for it; a finished
 * launch drops the info, so the next review fetches again. The editor and iOS providers only log
 * and ignore their callback.
 */
#include "studio/review/ReviewProviders.h"

#include "studio/common/Logger.h"

#include <exception>

namespace VorlGames::VorlReview::Providers {

using Common::Logger;

void AndroidReviewProvider::Initialize(std::function<void()> onComplete) {
    Logger::Log("Start Android review provider initialize");
    _coroutine = StartRoutine(InitializeRoutine(std::move(onComplete)));
}

Engine::Routine AndroidReviewProvider::InitializeRoutine(std::function<void()> onComplete) {
    if (!_reviewManager) _reviewManager = std::make_unique<Engine::Services::PlayReviewManager>();
    auto request = _reviewManager->RequestReviewFlow();
    auto requestDone = [request] { return request->IsDone(); };
    if (!request->IsDone()) co_await Engine::Tasks::WaitUntilTrue(requestDone);
    _playReviewInfo = request->Result();
    // The info is already stored during this frame, so a review started before onComplete runs can
    // use it.
    co_await Engine::Tasks::NextFrame();
    if (onComplete) onComplete();
}

void AndroidReviewProvider::StartReview() {
    Logger::Log("Try show review Android");
    StartRoutine(ReviewRoutine());
}

Engine::Routine AndroidReviewProvider::ReviewRoutine() {
    if (!_playReviewInfo) {
        // Only one fetch may go on at a time. The stopped one never reaches its onComplete and the
        // new one is given none, so a ReviewManager waiting on it stays uninitialised.
        if (_coroutine.IsRunning()) StopRoutine(_coroutine);
        // The wait is on this local handle, as a later review may put its own fetch into
        // _coroutine.
        auto initialization = StartRoutine(InitializeRoutine(nullptr));
        _coroutine = initialization;
        // Ends when the fetch ends or is cut short by a newer one; the launch takes what is there then.
        auto fetching = [initialization] { return initialization.IsRunning(); };
        if (initialization.IsRunning()) co_await Engine::Tasks::WaitWhileTrue(fetching);
    }
    std::shared_ptr<Engine::Services::ReviewOperation> launch;
    try {
        launch = _reviewManager->LaunchReviewFlow(_playReviewInfo);
    } catch (const std::exception& exception) {
        Logger::LogException(this, exception);
        co_return;
    }
    if (!launch) co_return;
    auto launchDone = [launch] { return launch->IsDone(); };
    if (!launch->IsDone()) co_await Engine::Tasks::WaitUntilTrue(launchDone);
    // Reached only after a finished launch: when the launch throws or returns null, any info is
    // kept for the next review.
    _playReviewInfo.reset();
    co_await Engine::Tasks::NextFrame();
}

void EditorReviewProvider::Initialize(std::function<void()>) {
    Logger::Log("Editor review provider initialize, in editor this is ignored");
}
void EditorReviewProvider::StartReview() { Logger::Log("Try show review, what is ignored in editor"); }

void IosReviewProvider::Initialize(std::function<void()>) { Logger::Log("Start IOS review provider initialize"); }
void IosReviewProvider::StartReview() { Logger::Log("Try show review IOS"); }

}  // namespace VorlGames::VorlReview::Providers
