/*
 * Converts between screen pixels, viewport fractions and world positions through the map camera.
 * Picking turns a screen point into a ray with TryGetRay and tests it against the shared list of
 * enabled items, while TryGetViewportPosition goes the other way. Highlights are held as
 * references that read as null once their item is destroyed, so the queries prune them first.
 */
#include "platform/minimap/MinimapRenderer.h"

#include "platform/render/Screen.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Engine::Minimap {

void MinimapRenderer::Prune() const {
    std::erase_if(highlights_, [](const Ref<MinimapItem>& r) { return !r; });
}

void MinimapRenderer::AddHighlight(MinimapItem& item) {
    if (!IsHighlighted(item)) highlights_.emplace_back(item);
}

void MinimapRenderer::RemoveHighlight(MinimapItem& item) {
    std::erase_if(highlights_, [&](const Ref<MinimapItem>& r) { return !r || r.get() == &item; });
}

bool MinimapRenderer::IsHighlighted(const MinimapItem& item) const {
    Prune();
    return std::any_of(highlights_.begin(), highlights_.end(),
                       [&](const Ref<MinimapItem>& r) { return r.get() == &item; });
}

std::vector<MinimapItem*> MinimapRenderer::highlighted() const {
    Prune();
    std::vector<MinimapItem*> out;
    for (const auto& r : highlights_) out.push_back(r.get());
    return out;
}

void MinimapRenderer::SetViewRect(const Rect& screenRect) {
    viewRect = screenRect;
    Render::Camera* cam = mapCamera.get();
    const float w = static_cast<float>(Render::Screen::width()), h = static_cast<float>(Render::Screen::height());
    if (!cam || w <= 0.0f || h <= 0.0f) return;
    // The camera wants fractions of the screen: on an 800 by 600 screen, a view 200 by 150 pixels
    // becomes 0.25 by 0.25.
    cam->rect = Rect(screenRect.x / w, screenRect.y / h, screenRect.width / w, screenRect.height / h);
}

bool MinimapRenderer::TryGetViewportPosition(const MinimapItem& item, Vector2& position, bool& pinned) const {
    Render::Camera* cam = mapCamera.get();
    if (!cam || !item.isActiveAndEnabled()) return false;
    Vector3 v = cam->WorldToViewportPoint(item.transform().position());
    pinned = false;
    if (v.x >= 0.0f && v.x <= 1.0f && v.y >= 0.0f && v.y <= 1.0f) {
        position = {v.x, v.y};
        return true;
    }
    if (!IsHighlighted(item)) return false;
    // Along the line from the view's centre towards the item, to where it meets the border.
    Vector2 d(v.x - 0.5f, v.y - 0.5f);
    // The larger offset decides which border is met, and it exceeds 0.5 because the point is
    // outside. For viewport (1.5, 2.5), d is (1, 2) and reach is 2, so scaling by 0.25 gives
    // (0.75, 1).
    float reach = std::max(std::fabs(d.x), std::fabs(d.y));
    position = Vector2(0.5f, 0.5f) + d * (0.5f / reach);
    pinned = true;
    return true;
}

bool MinimapRenderer::TryGetRay(const Vector2& screenPoint, Render::Ray& ray) const {
    Render::Camera* cam = mapCamera.get();
    if (!cam || !viewRect.Contains(screenPoint) || viewRect.width <= 0.0f || viewRect.height <= 0.0f) return false;
    Vector3 viewport((screenPoint.x - viewRect.x) / viewRect.width, (screenPoint.y - viewRect.y) / viewRect.height,
                     0.0f);
    ray = cam->ViewportPointToRay(viewport);
    // Callers divide by direction.y, so a nearly level ray counts as a miss.
    return std::fabs(ray.direction.y) >= 1e-6f;  // a map camera looks down
}

MinimapItem* MinimapRenderer::ItemAt(const Vector2& screenPoint) const {
    Render::Ray ray;
    if (!TryGetRay(screenPoint, ray)) return nullptr;
    MinimapItem* best = nullptr;
    float bestSq = std::numeric_limits<float>::infinity();
    for (MinimapItem* item : MinimapItem::enabledItems()) {
        Vector3 c = item->transform().position();
        // Meets the ray with the level plane at the item's own height, so a raised item is
        // compared where the ray passes it, not on the ground.
        float t = (c.y - ray.origin.y) / ray.direction.y;
        Vector3 p = ray.GetPoint(t);
        float dx = p.x - c.x, dz = p.z - c.z;
        if (std::fabs(dx) > item->size.x * 0.5f || std::fabs(dz) > item->size.z * 0.5f) continue;
        float sq = dx * dx + dz * dz;
        // The strict comparison leaves a tie with the item enabled first.
        if (sq < bestSq) {
            bestSq = sq;
            best = item;
        }
    }
    return best;
}

MinimapItem* MinimapRenderer::HandleClick(const Vector2& screenPoint) {
    Render::Ray ray;
    if (!TryGetRay(screenPoint, ray)) return nullptr;
    MinimapItem* item = ItemAt(screenPoint);
    ItemClicked.Raise(ray.GetPoint(-ray.origin.y / ray.direction.y), item);
    return item;
}

}  // namespace Engine::Minimap
