/*
 * Opens the tester overlay when a pointer visits the screen corners in a configured order.
 * Start-up waits for the core, then for the remote switch, and only then subscribes OnFrame to the
 * host's update event. Each frame refreshes the corner areas if the screen changed and feeds
 * pointer positions to Track, which advances through the sequence or resets it. Handlers and
 * coroutines hold the service weakly and lock it when they run, so none of them keeps it alive
 * while waiting.
 */
#include "sdk/tester/overlay/TesterGUILauncherService.h"

#include "platform/core/Waits.h"
#include "sdk/foundation/config/Config.h"
#include "sdk/foundation/core/Core.h"
#include "sdk/foundation/core/EngineBehaviourHostService.h"
#include "sdk/foundation/logging/Log.h"
#include "sdk/tester/ITesterGUIService.h"
#include "sdk/tester/overlay/TesterGUIConfigNode.h"

namespace Vantorin::TesterGUI::Launcher {

using ::Engine::Render::Screen;

TesterGUILauncherService::~TesterGUILauncherService() { Core::InitializationSucceeded().Remove(coreInitializedToken_); }

void TesterGUILauncherService::InitializeService() {
    if (Core::IsInitialized()) {
        // With the core already up there is no later success event to wait for, so the launcher
        // starts directly.
        OnCoreInitialized();
        return;
    }
    std::weak_ptr<TesterGUILauncherService> self = weak_from_this();
    coreInitializedToken_ = Core::InitializationSucceeded().Add([self] {
        if (auto alive = self.lock()) alive->OnCoreInitialized();
    });
}

void TesterGUILauncherService::DeinitializeService() {
    // Ends the per-frame tracking; the host may already be gone, in which case there is nothing to
    // unsubscribe from.
    if (auto host = Core::GetService<Vantorin::Engine::IEngineBehaviourHostService>())
        host->Update().Remove(frameToken_);
    frameToken_ = 0;
}

void TesterGUILauncherService::OnCoreInitialized() {
    // Unsubscribing here makes the start a one-time step.
    Core::InitializationSucceeded().Remove(coreInitializedToken_);
    coreInitializedToken_ = 0;
    StartLauncher(weak_from_this()).Forget();
}

::Engine::Task<> TesterGUILauncherService::StartLauncher(std::weak_ptr<TesterGUILauncherService> weak) {
    // The task is started with Forget, so no caller would receive an exception; it is logged here
    // instead.
    try {
        // This local keeps the node alive across the wait, which UpdateRemoteConfigAsync needs in
        // order to apply its answer. The fallback is made with make_shared for the same reason.
        std::shared_ptr<Configuration::TesterGUIConfigNode> node;
        if (auto config = Core::Config())
            node = config->GetConfigNode<Configuration::TesterGUIConfigNode>(
                Configuration::TesterGUIConfigNode::ConfigKey);
        if (!node) node = std::make_shared<Configuration::TesterGUIConfigNode>();
        const auto check = node->UpdateRemoteConfigAsync();
        const auto answer = co_await check;
        auto self = weak.lock();
        if (!self || answer == Configuration::RemoteFlagState::Disabled) co_return;
        // A copy, so later changes to the node's launcher section do not reach the running
        // gesture.
        self->configuration = node->launcherConfiguration;
        // Two corners are refused and three accepted; the default sequence has five entries.
        if (self->configuration.sequence.size() < 3) {
            Log::InfoFormat("[{0}] Not starting, sequence too short", std::string("TesterGUILauncherService"));
            co_return;
        }
        // Tested after the remote answer: on Unspecified the configured flag still decides.
        if (!node->generalConfiguration.disableTesterGUI)
            if (auto host = Core::GetService<Vantorin::Engine::IEngineBehaviourHostService>()) {
                std::weak_ptr<TesterGUILauncherService> owner = self;
                self->frameToken_ = host->Update().Add([owner] {
                    if (auto alive = owner.lock()) alive->OnFrame();
                });
            }
        self->nextCorner = self->configuration.sequence.front();
        // Drops the strong reference before the next coroutine, which locks the service itself.
        self.reset();
        ComputeCorners(weak).Forget();
    } catch (const std::exception& error) {
        Log::Error(std::string("[TesterGUI] Failed to initialize launcher service: ") + error.what());
    }
}

::Engine::Task<> TesterGUILauncherService::ComputeCorners(std::weak_ptr<TesterGUILauncherService> weak) {
    try {
        // The service is locked after this wait, and the screen is measured then, not at the time
        // of the call.
        co_await ::Engine::Tasks::NextFrame();
        auto self = weak.lock();
        if (!self) co_return;
        self->orientation = Screen::orientation();
        self->screenWidth = Screen::width();
        self->screenHeight = Screen::height();
        self->squares_.Compute(static_cast<float>(self->screenWidth), static_cast<float>(self->screenHeight),
                               self->configuration.cornerSize);
    } catch (const std::exception& error) {
        Log::Error(std::string("[TesterGUI] Failed to calculate screen corners: ") + error.what());
    }
}

// ---- the gesture ----

void TesterGUILauncherService::OnFrame() {
    if (Screen::orientation() != orientation || Screen::width() != screenWidth || Screen::height() != screenHeight) {
        // Stored at once, although ComputeCorners sets them again a frame later; otherwise the
        // next frame would see the same difference and start another computation.
        orientation = Screen::orientation();
        screenWidth = Screen::width();
        screenHeight = Screen::height();
        ComputeCorners(weak_from_this()).Forget();
    }
    Utility::FollowCornerPointer([this] { ResetTracking(); }, [this](const ::Engine::Vector2& at) { Track(at); });
}

ScreenCorner TesterGUILauncherService::CornerOf(const ::Engine::Vector2& position) const {
    // The cast relies on the corner numbers of squares_ matching the values of ScreenCorner.
    return static_cast<ScreenCorner>(squares_.CornerOf(position));
}

// Clearing lastCorner lets the corner under the pointer count again at the next position.
void TesterGUILauncherService::ResetTracking() {
    currentSequenceIndex = 0;
    nextCorner = configuration.sequence.empty() ? ScreenCorner::None : configuration.sequence.front();
    lastCorner = ScreenCorner::None;
}

void TesterGUILauncherService::Track(const ::Engine::Vector2& position) {
    const ScreenCorner corner = CornerOf(position);
    const auto& sequence = configuration.sequence;
    // Resting in one corner counts once, however many frames it lasts.
    if (sequence.empty() || currentSequenceIndex >= static_cast<int>(sequence.size()) || corner == lastCorner) return;
    lastCorner = corner;
    // With the default sequence, TopLeft raises the index to 1 and makes TopRight next. The
    // closing TopLeft raises it to 5, the sequence's size, which opens the overlay and starts
    // over.
    if (corner == nextCorner) {
        ++currentSequenceIndex;
        if (currentSequenceIndex < static_cast<int>(sequence.size())) {
            nextCorner = sequence[static_cast<std::size_t>(currentSequenceIndex)];
        } else {
            ShowTesterGUI();
            ResetTracking();
        }
    } else if (corner != ScreenCorner::None) {
        // A wrong corner restarts the gesture, while the space between corners does not. After
        // TopLeft and TopRight, going back to TopLeft resets, and the next position there counts
        // as the first step.
        ResetTracking();
    }
}

void TesterGUILauncherService::ShowTesterGUI() {
    if (auto service = Core::GetService<ITesterGUIService>()) service->Show();
}

void TesterGUILauncherService::HideTesterGUI() {
    if (auto service = Core::GetService<ITesterGUIService>()) service->Hide();
}

void TesterGUILauncherService::ToggleTesterGUI() {
    auto service = Core::GetService<ITesterGUIService>();
    // Without a service this falls through to ShowTesterGUI, which looks it up again and does
    // nothing if there is still none.
    if (service && service->IsVisible())
        service->Hide();
    else
        ShowTesterGUI();
}

}  // namespace Vantorin::TesterGUI::Launcher
