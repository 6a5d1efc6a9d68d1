/*
 * Keeps one tool in hand: the lookups by type and by id both end in the SetTool that swaps the
 * tools, clears the player's focus and then tells the listeners.
 */
#include "game/world/player/PlayerToolsController.h"

#include "game/world/player/PlayerController.h"

namespace Tollmere {

void PlayerToolsController::Init() {
    for (const auto& tool : tools)
        if (tool) tool->Hide();
    if (auto* tool = defaultTool.get()) SetTool(*tool);
}

void PlayerToolsController::SetTool(PlayerTool& tool) {
    // Hidden before Show, so that choosing the tool already in hand leaves it visible.
    if (auto* current = currentTool_.get()) current->Hide();
    currentTool_ = Engine::Ref<PlayerTool>(tool);
    tool.Show();
    if (auto* player = GetComponentInParent<PlayerController>(true)) player->ResetCurrentInteractable();
    ToolChanged.Raise();
}

void PlayerToolsController::SetTool(const std::type_info& kind) {
    for (const auto& tool : tools)
        if (tool && typeid(*tool.get()) == kind) return SetTool(*tool);
}

void PlayerToolsController::SetTool(std::string_view toolId) {
    for (const auto& tool : tools)
        if (tool && tool->id == toolId) return SetTool(*tool);
}

}  // namespace Tollmere
