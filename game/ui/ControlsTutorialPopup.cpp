/*
 * Watches the player's input each frame until one walk and one look-around are done, then waits
 * and announces completion. Both checks latch their own done flag, so the gestures can come in
 * either order or overlap. Once both are set, a detached task raises the completion event after
 * the display time. The tool buttons are hidden on show and brought back both on hide and on
 * completion.
 */
#include "game/ui/ControlsTutorialPopup.h"

#include "game/ui/MenuView.h"
#include "game/ui/PlayerToolsButtons.h"
#include "game/ui/UIManager.h"
#include "game/world/player/PlayerController.h"
#include "game/world/player/PlayerInputSystem.h"
#include "game/world/player/PlayerManager.h"
#include "platform/core/Time.h"
#include "platform/core/Waits.h"
#include "platform/tween/Tweens.h"

namespace Tollmere {

namespace {
PlayerToolsButtons* ToolsUI() {
    auto* players = PlayerManager::Instance();
    return players ? players->ToolsUI.get() : nullptr;
}
PlayerController* Player() {
    auto* players = PlayerManager::Instance();
    return players ? players->Player() : nullptr;
}
}  // namespace

void ControlsTutorialPopup::OnShowEnumeratorStart() {
    UIPopup::OnShowEnumeratorStart();
    // Over the HUD it explains, under the menu and every popup (which open above the scene's views), so it
    // never covers what a player opens meanwhile; it stays out of their presses the same way.
    if (UIManager* ui = UIManager::Instance())
        if (auto* menu = ui->GetMenuView(); menu && menu->transform().parent() == transform().parent())
            if (const int below = menu->transform().GetSiblingIndex(); transform().GetSiblingIndex() > below)
                transform().SetSiblingIndex(below);
    // Only the ticks are reset here; the progress flags keep their values when the popup is shown
    // again.
    if (auto* tick = moveCheckmark.get()) tick->SetActive(false);
    if (auto* tick = dragCheckmark.get()) tick->SetActive(false);
    if (auto* tools = ToolsUI()) tools->HideTools();
}

void ControlsTutorialPopup::OnHideEnumeratorStart() {
    UIPopup::OnHideEnumeratorStart();
    // Closed by anything else than its own completion, the tools would otherwise stay hidden.
    if (auto* tools = ToolsUI()) tools->ShowTools();
}

void ControlsTutorialPopup::Update() {
    CheckMove();
    CheckRotate();
    if (isMoveDone && isRotateDone && !controlsIntroFinished) FinishControlsIntro();
}

void ControlsTutorialPopup::CheckMove() {
    if (isMoveDone) return;
    PlayerController* player = Player();
    if (!player) return;
    if (!isMoveStarted) {
        auto* input = PlayerInputSystem::Instance();
        if (!input || !(input->GetMovementInput().sqrMagnitude() > 0.0f)) return;
        // The start is taken at the first movement input, so any shift of the player before that
        // does not count.
        moveStartPos = player->transform().position();
        isMoveStarted = true;
    }
    // Measures the straight line from the start, not the path: half a unit out and back counts as
    // 0.
    if ((player->transform().position() - moveStartPos).magnitude() >= requiredMoveDistance) {
        isMoveDone = true;
        TickOff(moveCheckmark.get(), moveScreen.get());
    }
}

void ControlsTutorialPopup::CheckRotate() {
    if (isRotateDone) return;
    auto* input = PlayerInputSystem::Instance();
    const bool rotating = input && input->GetRotationInput().sqrMagnitude() > 0.0f;
    if (!rotating) return;
    if (!isRotateStarted) {
        // The first frame of input only starts the count.
        rotateTimer = 0.0f;
        isRotateStarted = true;
        return;
    }
    // Pauses keep the sum. With 0.25 seconds needed and frames of 0.1, the fourth frame of input
    // completes it.
    rotateTimer += Engine::Time::deltaTime();
    if (rotateTimer >= requiredRotationDuration) {
        isRotateDone = true;
        TickOff(dragCheckmark.get(), dragScreen.get());
    }
}

void ControlsTutorialPopup::TickOff(Engine::SceneObject* checkmark, Engine::UI::CanvasGroup* screen) const {
    if (checkmark) checkmark->SetActive(true);
    if (!screen) return;
    // With a display time of 1, the screen holds for 0.5 seconds and fades for 0.5. Time scale is
    // ignored to match the real-time wait before completion.
    const float half = displayTimeAfterFinished / 2.0f;
    Engine::Tweening::Tweens::Alpha(*screen, 0.0f, half).SetDelay(half).SetIgnoreTimeScale(true);
}

void ControlsTutorialPopup::FinishControlsIntro() {
    // Set before the wait begins, or Update would start another completion on each following
    // frame.
    controlsIntroFinished = true;
    CompleteAfterDisplayTime(displayTimeAfterFinished).Forget();
}

Engine::Task<> ControlsTutorialPopup::CompleteAfterDisplayTime(float seconds) {
    co_await Engine::Tasks::WaitRealSeconds(seconds);
    OnComplete.Raise();
    // The tools return even if no listener of OnComplete hides the popup.
    if (auto* tools = ToolsUI()) tools->ShowTools();
}

}  // namespace Tollmere
