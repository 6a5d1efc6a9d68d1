#pragma once

#include "platform/core/Color.h"
#include "platform/minimap/MinimapItem.h"

#include <memory>
#include <string>

namespace Tollmere {

class NpcCityPoint;
class UpgradeContract;

enum class GameMinimapItemTypes {
    None = 0,
    Player = 1,
    Delivery = 2,
    Pickup = 3,
    Home = 4,
    GasStation = 5,
    Upgrade = 6
};

// A game object's marker on the map, with what it stands for: a customer spot, the warehouse, the gas
// station, an upgrade shop or the player. Clickable markers can become route destinations; each is
// saved in the route by its key. Markers grow while the full-screen map is open.
class GameMinimapItem : public Engine::Minimap::MinimapItem {
public:
    static inline const Engine::Color AvailableColor = Engine::Color::white();
    static inline const Engine::Color UnavailableColor = Engine::Color(0.3f, 0.3f, 0.3f, 1.0f);

    // Scene settings.
    GameMinimapItemTypes type = GameMinimapItemTypes::None;
    Engine::Vector3 defaultMinimapItemSize{15.0f, 0.0f, 15.0f};
    Engine::Vector3 onFullscreenMinimapItemSize{50.0f, 0.0f, 50.0f};
    bool minimapItemIsClickable = false;
    bool changeFollowRotationOnFullscreenMap = false;
    Engine::Ref<NpcCityPoint> npcCityPoint;
    UpgradeContract* upgradeContract = nullptr;
    bool itemAvailable = true;

    GameMinimapItemTypes Type() const { return type; }
    // The marker itself is the map item.
    Engine::Minimap::MinimapItem* MinimapItem() { return this; }
    bool MinimapItemIsClickable() const { return minimapItemIsClickable; }
    void SetType(GameMinimapItemTypes value) { type = value; }
    void SetSprite(std::shared_ptr<Engine::Render::Sprite> value) { sprite = std::move(value); }
    void SetNpcCityPoint(NpcCityPoint* point);
    void SetUpgradeContract(UpgradeContract* contract) { upgradeContract = contract; }
    // The route key: "NpcPoint_<id>", "Home", "GasStation", "Upgrade_<id>"; empty for None and Player.
    std::string GetSaveData() const;
    // Greys the marker out while the place cannot be served; the colour changes only on a flip.
    void UpdateAvailability(bool available);
    bool IsAvailable() const { return itemAvailable; }

    void FullScreenMinimapVisiblilityChanged(bool visible);
    void SetFullscreenMinimapItemSize() { size = onFullscreenMinimapItemSize; }
    void SetDefaultMinimapItemSize() { size = defaultMinimapItemSize; }
    // Turns with its own object again, which faces world forward.
    void SetBackAlignTo();
    // Turns with the player.
    void SetPlayerAlignTo();

protected:
    void Start() override;
    void OnDestroy() override;
};

}  // namespace Tollmere
