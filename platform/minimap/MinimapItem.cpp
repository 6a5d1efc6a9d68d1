/*
 * Keeps one shared list that items join when enabled and leave when disabled, and reads each
 * item's heading from the transform its rotation mode selects.
 */
#include "platform/minimap/MinimapItem.h"

#include <algorithm>

namespace Engine::Minimap {
namespace {
std::vector<MinimapItem*>& Items() {
    // A function-local static is built on first use, so it exists before the first item enables.
    static std::vector<MinimapItem*> items;
    return items;
}
}  // namespace

void MinimapItem::SetRotationTarget(Transform* target) {
    rotationTarget_ = Ref<Transform>(target);
    // This replaces Fixed as well, so the mode must be set to Fixed after this call, not before.
    rotationMode = target ? MinimapItemRotation::FollowTarget : MinimapItemRotation::FollowSelf;
}

float MinimapItem::mapRotation() const {
    const Transform* followed = nullptr;
    switch (rotationMode) {
        case MinimapItemRotation::Fixed: return 0.0f;
        case MinimapItemRotation::FollowTarget: followed = rotationTarget_.get(); break;
        case MinimapItemRotation::FollowSelf: followed = &transform(); break;
    }
    if (!followed) followed = &transform();  // a destroyed target: back to its own object
    return followed->eulerAngles().y;
}

const std::vector<MinimapItem*>& MinimapItem::enabledItems() { return Items(); }

void MinimapItem::OnEnable() { Items().push_back(this); }

void MinimapItem::OnDisable() {
    auto& items = Items();
    items.erase(std::remove(items.begin(), items.end(), this), items.end());
}

}  // namespace Engine::Minimap
