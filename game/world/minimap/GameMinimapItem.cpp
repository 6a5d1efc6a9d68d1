/*
 * Adapts a map marker to the full-screen map and names it for the save. A static visibility event
 * swaps the marker's size and, if so configured, what it turns with. The key built here is the one
 * MinimapManager::TryParseTarget resolves back to a marker, so the two formats must change
 * together.
 */
#include "game/world/minimap/GameMinimapItem.h"

#include "game/world/minimap/MinimapManager.h"
#include "game/world/city/NpcCityPoint.h"
#include "game/world/player/PlayerController.h"
#include "game/world/player/PlayerManager.h"
#include "game/world/contracts/UpgradeContract.h"
#include "platform/core/Quaternion.h"

namespace Tollmere {

void GameMinimapItem::Start() {
    MinimapItem::Start();
    MinimapManager::FullScreenMinimapVisiblilityChanged.Add(this,
                                                            &GameMinimapItem::FullScreenMinimapVisiblilityChanged);
}

void GameMinimapItem::OnDestroy() {
    MinimapManager::FullScreenMinimapVisiblilityChanged.Remove(this,
                                                               &GameMinimapItem::FullScreenMinimapVisiblilityChanged);
    MinimapItem::OnDestroy();
}

void GameMinimapItem::SetNpcCityPoint(NpcCityPoint* point) { npcCityPoint = Engine::Ref<NpcCityPoint>(point); }

std::string GameMinimapItem::GetSaveData() const {
    switch (type) {
        case GameMinimapItemTypes::Delivery:
        case GameMinimapItemTypes::Pickup: {
            const NpcCityPoint* point = npcCityPoint.get();
            // A point with id 12 gives "NpcPoint_12". The reader cuts the prefix plus one
            // character, so the separator must stay a single character.
            return point ? "NpcPoint_" + std::to_string(point->id) : std::string();
        }
        case GameMinimapItemTypes::Home: return std::string(MinimapManager::MinimapItem_Home);
        case GameMinimapItemTypes::GasStation: return std::string(MinimapManager::MinimapItem_GasStation);
        case GameMinimapItemTypes::Upgrade: return upgradeContract ? "Upgrade_" + upgradeContract->id : std::string();
        case GameMinimapItemTypes::None:
        case GameMinimapItemTypes::Player: break;
    }
    return {};
}

void GameMinimapItem::UpdateAvailability(bool available) {
    // itemAvailable starts true, so a first call with true leaves a colour set in the scene
    // untouched.
    if (available == itemAvailable) return;
    color = available ? AvailableColor : UnavailableColor;
    itemAvailable = available;
}

void GameMinimapItem::FullScreenMinimapVisiblilityChanged(bool visible) {
    if (visible) {
        SetFullscreenMinimapItemSize();
        if (changeFollowRotationOnFullscreenMap) SetBackAlignTo();
    } else {
        SetDefaultMinimapItemSize();
        if (changeFollowRotationOnFullscreenMap) SetPlayerAlignTo();
    }
}

void GameMinimapItem::SetBackAlignTo() {
    SetRotationTarget(nullptr);
    transform().SetRotation(Engine::Quaternion::identity());
}

void GameMinimapItem::SetPlayerAlignTo() {
    PlayerManager* players = PlayerManager::Instance();
    PlayerController* player = players ? players->Player() : nullptr;
    // Without a player the target is cleared, but unlike SetBackAlignTo the marker's own rotation
    // is kept.
    SetRotationTarget(player ? &player->transform() : nullptr);
}

}  // namespace Tollmere
