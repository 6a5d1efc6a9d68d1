/*
 * Shows one cross-promotion icon at a time and swaps it for another after a click. Start puts the
 * display into a queue shared by its class, and a drain routine starts LoadAd on each entry in
 * turn. LoadAd and ShowNextAd take an icon from the service and end in ShowWhenReady, which
 * reveals it once its picture is there. Visibility changes go through ChangeVisibility, where
 * forceHide outranks a routine that has just finished waiting.
 */
#include "sdk/crosspromo/InteractiveIconsUiSingleDisplay.h"

#include "platform/core/Waits.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "sdk/crosspromo/AdFormats.h"
#include "sdk/crosspromo/CrossPromoService.h"
#include "sdk/crosspromo/InteractiveIcon.h"
#include "sdk/foundation/core/Core.h"

#include <functional>
#include <vector>

namespace Vantorin::CrossPromo::InteractiveIconsUI {

namespace {

std::shared_ptr<CrossPromoService> RunningService() { return Core::GetService<CrossPromoService>(); }

}  // namespace

bool InteractiveIconsUiSingleDisplay::alreadyStartedInit = false;

::Engine::StablePriorityQueue<::Engine::Ref<InteractiveIconsUiSingleDisplay>, int>&
InteractiveIconsUiSingleDisplay::InitQueue() {
    static ::Engine::StablePriorityQueue<::Engine::Ref<InteractiveIconsUiSingleDisplay>, int> queue;
    return queue;
}

// ---- lifecycle ----

void InteractiveIconsUiSingleDisplay::Awake() {
    service = RunningService();
    // Lets a display created after an earlier drain has finished start a new one; a drain that
    // finds the queue empty simply ends.
    alreadyStartedInit = false;
}

void InteractiveIconsUiSingleDisplay::Start() {
    ChangeVisibility(false);
    if (!loadAdAtStart) return;
    InitQueue().Enqueue(::Engine::Ref<InteractiveIconsUiSingleDisplay>(this), priority);
    if (!alreadyStartedInit) StartRoutine(StartQueueDrain());
}

void InteractiveIconsUiSingleDisplay::Update() {
    // Follows the icon's current texture, so a GIF animates.
    if (ad && ad->IsReady()) PutTexture();
}

void InteractiveIconsUiSingleDisplay::OnDestroy() { Unload(); }

// ---- loading ----

::Engine::Routine InteractiveIconsUiSingleDisplay::StartQueueDrain() {
    alreadyStartedInit = true;
    const std::function<bool()> iconAvailable = [] {
        const auto running = RunningService();
        return running && running->IsAdAvailable(AdUnit::InteractiveIcon);
    };
    // From the next frame: displays that start in this frame join the queue first.
    co_await ::Engine::Tasks::NextFrame();
    co_await ::Engine::Tasks::WaitUntilTrue(iconAvailable);
    auto& queue = InitQueue();
    while (!queue.Empty()) {
        // A queued reference can be empty by now and is skipped. LoadAd runs on the display
        // itself, so that display's Unload stops it.
        const auto display = queue.Dequeue();
        if (display) display->StartRoutine(display->LoadAd());
    }
}

::Engine::Routine InteractiveIconsUiSingleDisplay::LoadAd() {
    const std::function<bool()> serviceExists = [] { return RunningService() != nullptr; };
    co_await ::Engine::Tasks::WaitUntilTrue(serviceExists);
    service = RunningService();
    ad = RunningService()->GetAd<InteractiveIcon>();
    // With fewer free games than displays there is no icon left, and this display stays hidden.
    if (!ad) co_return;
    ad->Show();
    co_await ShowWhenReady();
}

::Engine::Routine InteractiveIconsUiSingleDisplay::ShowNextAd() {
    const auto running = service.lock();
    // Taken while the current icon still counts as live, so the same game does not come back at once.
    auto next = running ? running->GetAd<InteractiveIcon>() : nullptr;
    if (ad) ad->Destroy();
    ad = std::move(next);
    ChangeVisibility(false);
    if (!ad) co_return;
    ad->Show();
    co_await ShowWhenReady();
}

::Engine::Routine InteractiveIconsUiSingleDisplay::ShowWhenReady() {
    // The wait keeps its own reference, since the member may be replaced or reset meanwhile.
    const auto icon = ad;
    const std::function<bool()> ready = [icon] { return icon->IsReady(); };
    co_await ::Engine::Tasks::WaitUntilTrue(ready);
    PutTexture();
    ChangeVisibility(true);
}

// ---- operations ----

void InteractiveIconsUiSingleDisplay::Show() {
    forceHide = false;
    if (!ad || !ad->IsVisible()) {
        NextAd();
        return;
    }
    PutTexture();
    ChangeVisibility(true);
}

void InteractiveIconsUiSingleDisplay::Hide() {
    // Stays set until Show, so an icon that becomes ready meanwhile is not revealed.
    forceHide = true;
    ChangeVisibility(false);
}

void InteractiveIconsUiSingleDisplay::NextAd() { StartRoutine(ShowNextAd()); }

void InteractiveIconsUiSingleDisplay::Unload() {
    // First, so no waiting routine can use the icon or reveal it afterwards.
    StopAllRoutines();
    if (ad) ad->Destroy();
    ad.reset();
}

void InteractiveIconsUiSingleDisplay::OnPointerClick(::Engine::Input::PointerEventData&) {
    // A faded-out display takes no taps.
    if (canvasGroup && !canvasGroup->interactable) return;
    if (ad) ad->Click();
    NextAd();
}

void InteractiveIconsUiSingleDisplay::PutTexture() {
    if (image && ad) image->texture = ad->Tex();
}

// Raises Shown or Hidden at each call, even without a change, so listeners must accept repeats:
// replacing a visible icon raises Hidden and later Shown.
void InteractiveIconsUiSingleDisplay::ChangeVisibility(bool visible) {
    isVisible = visible && !forceHide;
    if (canvasGroup) {
        canvasGroup->SetAlpha(isVisible ? 1.0f : 0.0f);
        canvasGroup->interactable = isVisible;
    }
    if (isVisible)
        Shown.Raise(this);
    else
        Hidden.Raise(this);
}

}  // namespace Vantorin::CrossPromo::InteractiveIconsUI
