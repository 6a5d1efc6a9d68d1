#pragma once

#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"
#include "platform/core/Transform.h"
#include "platform/minimap/RoadGraph.h"
#include "platform/minimap/RoadNetwork.h"

#include <optional>

namespace Engine::Minimap {

// One leg of a planned drive, from a start placement to a destination placement over the roads.
// StartRoute calculates it at once and shows it; while it runs, it is calculated again in the late
// update whenever either end has moved more than `recalculateDistance`. An unreachable destination
// (or missing ends, or no roads) leaves it without a route, quietly. StopRoute stops and hides it.
class MinimapRoute : public Behaviour {
public:
    float lineWidth = 5.0f;
    float recalculateDistance = 1.0f;
    // The roads to use; the scene's first RoadNetwork when none is set.
    Ref<RoadNetwork> network;

    Transform* startPoint() const { return start_.get(); }
    Transform* destinationPoint() const { return destination_.get(); }
    void SetStartPoint(Transform* point) { start_ = Ref<Transform>(point); }
    void SetDestinationPoint(Transform* point) { destination_ = Ref<Transform>(point); }
    void SetPoints(Transform* start, Transform* destination) {
        SetStartPoint(start);
        SetDestinationPoint(destination);
    }

    void StartRoute();
    void StopRoute();
    void Show() { visible_ = true; }
    void Hide() { visible_ = false; }
    bool isCalculating() const { return calculating_; }
    bool isVisible() const { return visible_; }
    // The route while one is calculated, else none.
    const Route* currentRoute() const { return calculating_ && route_ ? &*route_ : nullptr; }
    // How many times a route was calculated (for tools and tests).
    int calculations() const { return calculations_; }

protected:
    void LateUpdate() override;

private:
    void Calculate();

    Ref<Transform> start_, destination_;
    bool calculating_ = false;
    bool visible_ = false;
    std::optional<Route> route_;
    bool searched_ = false;
    Vector3 calculatedFrom_, calculatedTo_;
    int calculations_ = 0;
};

}  // namespace Engine::Minimap
