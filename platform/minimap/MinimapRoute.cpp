/*
 * Searches once when started, then lets the late update compare both ends with the positions of
 * the last search and search again after enough movement. The searched_ flag separates a search
 * that found nothing, which waits for movement, from one that could not run for want of roads,
 * which is tried again each late update.
 */
#include "platform/minimap/MinimapRoute.h"

namespace Engine::Minimap {

void MinimapRoute::StartRoute() {
    calculating_ = true;
    visible_ = true;
    Calculate();
}

void MinimapRoute::StopRoute() {
    calculating_ = false;
    visible_ = false;
    route_.reset();
}

void MinimapRoute::Calculate() {
    route_.reset();
    searched_ = false;
    Transform* from = start_.get();
    Transform* to = destination_.get();
    RoadNetwork* roads = network.get();
    if (!roads) roads = Object::FindFirstComponent<RoadNetwork>();
    if (!from || !to || !roads || !roads->graph()) return;
    ++calculations_;
    searched_ = true;
    calculatedFrom_ = from->position();
    calculatedTo_ = to->position();
    route_ = roads->graph()->FindRoute(calculatedFrom_, calculatedTo_);
}

void MinimapRoute::LateUpdate() {
    if (!calculating_) return;
    Transform* from = start_.get();
    Transform* to = destination_.get();
    if (!from || !to) {
        route_.reset();
        searched_ = false;
        return;
    }
    // Squared once to match sqrMagnitude, which needs no square root.
    float limit = recalculateDistance * recalculateDistance;
    // An unreachable destination is searched again only once an end has moved.
    if (!searched_ || (from->position() - calculatedFrom_).sqrMagnitude() > limit ||
        (to->position() - calculatedTo_).sqrMagnitude() > limit)
        Calculate();
}

}  // namespace Engine::Minimap
