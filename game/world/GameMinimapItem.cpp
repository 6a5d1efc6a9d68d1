/*
 * Recolours the marker when availability flips; the first call applies the colour even if the
 * value equals the initial true.
 */
#include "game/world/GameMinimapItem.h"

#include "game/world/NpcCityPoint.h"

namespace Tollmere {

void GameMinimapItem::UpdateAvailability(bool value) {
    if (availabilityKnown && value == available) return;
    availabilityKnown = true;
    available = value;
    color = value ? availableColor : unavailableColor;
}

void GameMinimapItem::SetNpcCityPoint(NpcCityPoint* point) { npcCityPoint = Engine::Ref<NpcCityPoint>(point); }

}  // namespace Tollmere
