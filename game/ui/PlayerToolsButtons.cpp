/*
 * Shows the tool buttons to match what the player holds, and passes tool and jump taps on to the
 * player. Tool and grab changes both lead to Render, which works out each button afresh from the
 * current state. While the row is hidden Render does nothing, so ShowTools redraws to catch up
 * with changes made meanwhile. The player is looked up at each use and may be null, in which case
 * a tap has no effect.
 */
#include "game/ui/PlayerToolsButtons.h"

#include "game/world/player/PlayerController.h"
#include "game/world/player/PlayerGrabbingController.h"
#include "game/world/player/PlayerManager.h"
#include "game/world/player/PlayerToolsController.h"
#include "game/ui/framework/UIButton.h"

namespace Tollmere {

namespace {
PlayerController* Player() {
    auto* manager = PlayerManager::Instance();
    return manager ? manager->Player() : nullptr;
}
}  // namespace

void PlayerToolsButtons::Awake() {
    PlayerToolsController::ToolChanged.Add(this, &PlayerToolsButtons::Render);
    PlayerGrabbingController::GrabbedChanged.Add(this, &PlayerToolsButtons::Render);
}

void PlayerToolsButtons::OnDestroy() {
    PlayerToolsController::ToolChanged.Remove(this, &PlayerToolsButtons::Render);
    PlayerGrabbingController::GrabbedChanged.Remove(this, &PlayerToolsButtons::Render);
}

void PlayerToolsButtons::ShowTools() {
    // The flag has to be cleared before Render, which returns early while it is set.
    toolsHidden = false;
    Render();
}

void PlayerToolsButtons::HideTools() {
    toolsHidden = true;
    for (const auto& entry : toolButtons)
        if (auto* button = entry.button.get()) button->SetActive(false);
}

void PlayerToolsButtons::SelectTool(const std::string& toolId) {
    if (auto* player = Player()) player->SetTool(toolId);
}

void PlayerToolsButtons::Render() {
    if (toolsHidden) return;
    PlayerController* player = Player();
    const bool carrying = PlayerGrabbingController::CurrentGrabbedObject() != nullptr;
    for (const auto& entry : toolButtons) {
        Engine::SceneObject* button = entry.button.get();
        if (!button) continue;
        // Without a player no tool counts as in hand, so the buttons show unless something is
        // carried.
        const bool inHand = player && player->IsCurrentTool(entry.toolId);
        button->SetActive(!carrying && !inHand);
    }
}

void SetPlayerTool::SetTool() {
    if (playerToolId.empty()) return;
    if (auto* player = Player()) player->SetTool(playerToolId);
}

void JumpButton::Start() {
    using VorlGames::VorlUI::Runtime::Scripts::Components::UIButton;
    auto* button = GetComponent<UIButton>();
    if (!button) return;
    // Held by reference, so a click after this object is gone does nothing.
    clickToken_ = button->onClick().AddListener([self = Engine::Ref<JumpButton>(this)] {
        if (auto* jump = self.get()) jump->OnClick();
    });
    // The token is meaningful only once a listener was added; the flag keeps OnDestroy from using
    // it when Start never ran or found no button.
    listening_ = true;
}

void JumpButton::OnDestroy() {
    using VorlGames::VorlUI::Runtime::Scripts::Components::UIButton;
    if (!listening_) return;
    if (auto* button = GetComponent<UIButton>()) button->onClick().RemoveListener(clickToken_);
    listening_ = false;
}

void JumpButton::OnClick() {
    if (auto* player = Player()) player->Jump();
}

}  // namespace Tollmere
