#pragma once

#include "platform/core/Behaviour.h"
#include "platform/core/Color.h"
#include "platform/core/Ref.h"
#include "platform/core/Transform.h"
#include "platform/render/Sprite.h"

#include <memory>
#include <vector>

namespace Engine::Minimap {

enum class MinimapItemRotation {
    FollowSelf,    // turns with its own object
    FollowTarget,  // turns with another object (the player, say)
    Fixed,         // always points north
};

// A world object's mark on the map: shown while enabled, at its object's position, `size` world
// units across (x and z), in its sprite tinted by `color`, turned as its rotation mode says.
class MinimapItem : public Behaviour {
public:
    std::shared_ptr<Render::Sprite> sprite;
    Color color = Color::white();
    Vector3 size{15.0f, 0.0f, 15.0f};
    MinimapItemRotation rotationMode = MinimapItemRotation::FollowSelf;

    // Follow another object's rotation, or the item's own object's again with none.
    void SetRotationTarget(Transform* target);
    Transform* rotationTarget() const { return rotationTarget_.get(); }
    // Heading on the map in degrees (0 north, clockwise), from the followed object's yaw.
    float mapRotation() const;

    // The enabled items of the loaded scenes, in the order they were enabled.
    static const std::vector<MinimapItem*>& enabledItems();

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    Ref<Transform> rotationTarget_;
};

}  // namespace Engine::Minimap
