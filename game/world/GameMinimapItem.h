#pragma once

#include "platform/core/Color.h"
#include "platform/minimap/MinimapItem.h"

#include <memory>

namespace Tollmere {

class NpcCityPoint;
class UpgradeContract;

enum class GameMinimapItemTypes { None = 0, Delivery = 1, Pickup = 2, Upgrade = 3, Destination = 4 };

// A game object's marker on the map, with what it stands for.
class GameMinimapItem : public Engine::Minimap::MinimapItem {
public:
    // Scene settings.
    GameMinimapItemTypes type = GameMinimapItemTypes::None;
    Engine::Color availableColor = Engine::Color::white();
    Engine::Color unavailableColor = Engine::Color(0.5f, 0.5f, 0.5f, 1.0f);

    Engine::Ref<NpcCityPoint> npcCityPoint;
    UpgradeContract* upgradeContract = nullptr;

    void SetType(GameMinimapItemTypes value) { type = value; }
    void SetSprite(std::shared_ptr<Engine::Render::Sprite> value) { sprite = std::move(value); }
    // Greys the marker out while the place cannot be served; changes the colour only on a flip.
    void UpdateAvailability(bool available);
    bool IsAvailable() const { return available; }
    void SetNpcCityPoint(NpcCityPoint* point);
    void SetUpgradeContract(UpgradeContract* contract) { upgradeContract = contract; }

private:
    bool available = true;
    bool availabilityKnown = false;
};

}  // namespace Tollmere
