#include "platform/ui/GraphicRaycaster.h"

#include "platform/core/Ref.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"

namespace Engine::UI {

std::vector<GraphicRaycaster::Hit> GraphicRaycaster::RaycastAll(const Vector2& screenPosition) {
    std::vector<Hit> hits;
    auto graphics = Object::FindObjectsOfType<Graphic>();
    for (auto it = graphics.rbegin(); it != graphics.rend(); ++it) {
        Graphic* g = *it;
        if (!g->raycastTarget || !g->IsDrawn()) continue;
        RectTransform* rt = g->rectTransform();
        if (!rt || !rt->screenRect().Contains(screenPosition)) continue;
        Canvas* canvas = Canvas::Of(g->transform());
        GraphicRaycaster* raycaster = nullptr;
        for (auto* r : canvas->sceneObject().GetComponents<GraphicRaycaster>())
            if (r->isActiveAndEnabled()) raycaster = r;
        if (raycaster) hits.push_back({g, raycaster});
    }
    return hits;
}

SceneObject* GraphicRaycaster::RaycastTopmost(const Vector2& screenPosition) {
    auto hits = RaycastAll(screenPosition);
    return hits.empty() ? nullptr : &hits.front().graphic->sceneObject();
}

void GraphicRaycaster::OnEnable() {
    Ref<GraphicRaycaster> self(this);
    registration_ = Input::PointerEvents::AddRaycaster(
        [self](const Vector2& position) -> SceneObject* {
            if (!self) return nullptr;
            auto hits = RaycastAll(position);
            if (hits.empty() || hits.front().raycaster != self.get()) return nullptr;
            return &hits.front().graphic->sceneObject();
        },
        kPointerOrder);
}

void GraphicRaycaster::OnDisable() {
    if (registration_) Input::PointerEvents::RemoveRaycaster(registration_);
    registration_ = 0;
}

}  // namespace Engine::UI
