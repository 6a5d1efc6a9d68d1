/*
 * Switches the carrying panel on and off and passes its button on to the player. PutObject hides
 * the panel first, then asks the current player, if there is one, to drop the carried object.
 */
#include "game/world/interaction/CarryingObjectSectionUI.h"

#include "game/world/player/PlayerController.h"
#include "game/world/player/PlayerManager.h"
#include "platform/runtime/TextInfo.h"

namespace Tollmere {

void CarryingObjectSectionUI::Show(const std::string& putKey) {
    if (auto* go = panel.get()) go->SetActive(true);
    putObjectText = Engine::TextInfo::ToUpperInvariant(putKey);
}

void CarryingObjectSectionUI::Hide() {
    if (auto* go = panel.get()) go->SetActive(false);
}

void CarryingObjectSectionUI::PutObject() {
    Hide();
    if (auto* manager = PlayerManager::Instance())
        if (auto* player = manager->Player()) player->DropCurrentGrabbedObject();
}

}  // namespace Tollmere
