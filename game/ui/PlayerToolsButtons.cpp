#include "game/ui/PlayerToolsButtons.h"

#include "game/world/PlayerController.h"
#include "game/world/PlayerGrabbingController.h"
#include "game/world/PlayerManager.h"
#include "game/world/PlayerToolsController.h"

namespace Tollmere {

namespace {
PlayerController* Player() {
    auto* manager = PlayerManager::Instance();
    return manager ? manager->Player() : nullptr;
}
}  // namespace

void PlayerToolsButtons::Awake() {
    PlayerToolsController::ToolChanged.Add(this, &PlayerToolsButtons::Redraw);
    PlayerGrabbingController::GrabbedChanged.Add(this, &PlayerToolsButtons::Redraw);
}

void PlayerToolsButtons::OnDestroy() {
    PlayerToolsController::ToolChanged.Remove(this, &PlayerToolsButtons::Redraw);
    PlayerGrabbingController::GrabbedChanged.Remove(this, &PlayerToolsButtons::Redraw);
}

void PlayerToolsButtons::ShowTools() {
    shown = true;
    Redraw();
}

void PlayerToolsButtons::HideTools() {
    shown = false;
    Redraw();
}

void PlayerToolsButtons::SelectTool(const std::string& toolId) {
    if (auto* player = Player()) player->SetTool(toolId);
}

void PlayerToolsButtons::Redraw() {
    PlayerController* player = Player();
    const bool carrying = PlayerGrabbingController::CurrentGrabbedObject() != nullptr;
    for (const auto& entry : toolButtons) {
        Engine::SceneObject* button = entry.button.get();
        if (!button) continue;
        const bool inHand = player && player->IsCurrentTool(entry.toolId);
        button->SetActive(shown && !carrying && !inHand);
    }
}

}  // namespace Tollmere
