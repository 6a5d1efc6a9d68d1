/*
 * Finds the UI graphics under a screen point, topmost first, and reports them to the event system.
 * RaycastAll walks the draw order backwards and pairs each hit with a raycaster on its canvas.
 * While enabled, a raycaster keeps a callback registered that holds a raw pointer to it, so
 * OnDisable has to run before the object goes away.
 */
#include "platform/ui/GraphicRaycaster.h"

#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasChains.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollPanel.h"

namespace Engine::UI {

std::vector<GraphicRaycaster::Hit> GraphicRaycaster::RaycastAll(const Vector2& screenPosition) {
    std::vector<Hit> hits;
    auto graphics = Graphic::InDrawOrder();
    CanvasChains chains;
    for (int i = static_cast<int>(graphics.size()) - 1; i >= 0; --i) {
        Graphic* g = graphics[static_cast<std::size_t>(i)];
        if (!g->raycastTarget || !chains.IsDrawn(*g)) continue;
        RectTransform* rt = g->rectTransform();
        if (!rt) continue;
        const Rect full = rt->screenRect();
        const Vector4& pad = g->raycastPadding;
        // A rectangle from 0 to 100 with left padding 10 and right padding 20 takes input from 10
        // to 80.
        const Rect area(full.x + pad.x, full.y + pad.y, full.width - pad.x - pad.z, full.height - pad.y - pad.w);
        if (!area.Contains(screenPosition)) continue;
        // A row scrolled out of its panel is hidden, so it must not take presses meant for what is there.
        if (auto clip = ScrollPanel::ClipOf(*rt); clip && !clip->Contains(screenPosition)) continue;
        Canvas* canvas = Canvas::Of(g->transform());
        GraphicRaycaster* raycaster = nullptr;
        // The last enabled raycaster on the canvas is used. Without one the graphic is left out
        // and does not block those beneath it.
        for (auto* r : canvas->sceneObject().GetComponents<GraphicRaycaster>())
            if (r->isActiveAndEnabled()) raycaster = r;
        if (raycaster) hits.push_back({g, raycaster, i});
    }
    return hits;
}

SceneObject* GraphicRaycaster::RaycastTopmost(const Vector2& screenPosition) {
    auto hits = RaycastAll(screenPosition);
    return hits.empty() ? nullptr : &hits.front().graphic->sceneObject();
}

void GraphicRaycaster::OnEnable() {
    // Every raycaster runs the full search but reports only its own hits, so several enabled at
    // once do not report a graphic twice.
    registration_ = Input::EventSystem::AddRaycaster(
        *this, [this](const Vector2& position, std::vector<Input::UIRaycastResult>& hits) {
            // Depth from 1: a world raycaster's hits at depth 0 stay below the UI's.
            for (const Hit& hit : RaycastAll(position))
                if (hit.raycaster == this)
                    hits.push_back({&hit.graphic->sceneObject(), Canvas::SortingOrderOf(hit.graphic->transform()),
                                    static_cast<float>(hit.drawIndex + 1), 0.0f});
        });
}

void GraphicRaycaster::OnDisable() {
    // Zero stands for no registration, so a second disable removes nothing.
    if (registration_) Input::EventSystem::RemoveRaycaster(registration_);
    registration_ = 0;
}

}  // namespace Engine::UI
