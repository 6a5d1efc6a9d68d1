/*
 * Forwards a show to the current `MoreGamesController` and turns that controller's calls back into
 * the ad's events. `Show` starts a detached coroutine; success is announced later, when the page's
 * reports make the controller call `InvokeShown`.
 */
#include "sdk/crosspromo/MoreGames.h"

#include "platform/runtime/Exceptions.h"
#include "sdk/crosspromo/DisplayedAdInfo.h"
#include "sdk/crosspromo/MoreGamesController.h"
#include "sdk/foundation/logging/Log.h"
#include "sdk/foundation/threading/ThreadUtility.h"

#include <exception>

namespace Vantorin::CrossPromo {

std::shared_ptr<IAdInfo> MoreGames::DisplayedAdInfo() const {
    Log::Warning("More Games do not support DisplayedAdInfo.");
    return std::make_shared<CrossPromo::DisplayedAdInfo>();
}

void MoreGames::AddTrackingParam(const std::string&, const std::string&) {
    Log::Warning("More Games do not support additional parameters.");
}

bool MoreGames::IsDownloaded() const {
    const auto* controller = MoreGamesController::Current();
    return controller && controller->IsDownloaded();
}

// The coroutine takes a shared pointer so that the ad outlives the wait even if its last outside
// owner lets go.
void MoreGames::Show() { ShowAsync(shared_from_this()).Forget(); }

::Engine::Task<> MoreGames::ShowAsync(std::shared_ptr<MoreGames> self) {
    if (self->isDestroyed) {
        Log::Warning("More Games ad is already destroyed, cannot reuse");
        co_return;
    }
    std::string failure;
    try {
        auto* controller = MoreGamesController::Current();
        if (!controller) throw ::Engine::InvalidOperationException("The More Games controller is not set.");
        co_await controller->ShowMoreGames();
    } catch (const std::exception& error) {
        failure = error.what();
    }
    if (failure.empty()) co_return;
    Log::WarningFormat("MoreGames Exception during show: {0}", failure);
    // Reached when no controller is set or an error escapes `ShowMoreGames`. A failed download or
    // bridge call is caught in there and arrives through `InvokeShowFailed`, so it does not raise
    // `ShowFailed` a second time here.
    Utility::ThreadUtility::ExecuteOnMainThread([self] { self->ShowFailed.Raise(); });
}

void MoreGames::InvokeHidden() {
    Log::InfoFormat("MoreGames invoking hidden {0}", uid);
    Hidden.Raise();
}

void MoreGames::InvokeShown() {
    Log::InfoFormat("MoreGames invoking shown {0}", uid);
    Shown.Raise();
}

void MoreGames::InvokeShowFailed() {
    Log::InfoFormat("MoreGames invoking show failed {0}", uid);
    ShowFailed.Raise();
}

}  // namespace Vantorin::CrossPromo
