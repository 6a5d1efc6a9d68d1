#pragma once

#include "platform/core/Behaviour.h"
#include "platform/core/Event.h"
#include "platform/core/Rect.h"
#include "platform/core/Ref.h"
#include "platform/input/PointerEvents.h"
#include "platform/minimap/MinimapItem.h"
#include "platform/render/Camera.h"

#include <vector>

namespace Engine::Minimap {

// Shows the enabled map items as its map camera sees them, inside `viewRect` (screen pixels).
// Highlighted items stay on the map while outside the camera's view, pinned to the border in their
// direction. A click on the map (a pointer click on this component's object, or HandleClick) raises
// ItemClicked with the ground point under it (y = 0) and the item there, none on empty map.
class MinimapRenderer : public Behaviour, public Input::IPointerClickHandler {
public:
    Ref<Render::Camera> mapCamera;
    Rect viewRect{0, 0, 256, 256};

    Event<Vector3, MinimapItem*> ItemClicked;

    // Where the map shows, in screen pixels; the map camera's viewport follows it, so what is drawn
    // there and what a click there finds agree.
    void SetViewRect(const Rect& screenRect);

    void AddHighlight(MinimapItem& item);
    void RemoveHighlight(MinimapItem& item);
    bool IsHighlighted(const MinimapItem& item) const;
    std::vector<MinimapItem*> highlighted() const;

    // Where an item shows in the view (0..1 both ways) and whether it is pinned to the border; false
    // for one that does not show (disabled, or outside and not highlighted) or without a camera.
    bool TryGetViewportPosition(const MinimapItem& item, Vector2& position, bool& pinned) const;
    // The item under a screen point of the view, nearest to its centre; none when there is none.
    MinimapItem* ItemAt(const Vector2& screenPoint) const;
    // ItemAt, then ItemClicked for any point inside the view (a camera is needed). Returns the item.
    MinimapItem* HandleClick(const Vector2& screenPoint);

    void OnPointerClick(Input::PointerEventData& data) override { HandleClick(data.position); }

private:
    void Prune() const;
    // The ray through a screen point of the view; false outside it or without a camera.
    bool TryGetRay(const Vector2& screenPoint, Render::Ray& ray) const;
    mutable std::vector<Ref<MinimapItem>> highlights_;
};

}  // namespace Engine::Minimap
