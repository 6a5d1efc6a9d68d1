/*
 * Builds one cached record per transform from its parent's record, so elements with common parents
 * share the walk. Canvas state is taken when the record is made; group flags and alphas are read
 * on each call.
 */
#include "platform/ui/CanvasChains.h"

#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"

namespace Engine::UI {

const CanvasChains::Ancestry& CanvasChains::Of(const Transform* transform) {
    static const Ancestry none;
    if (!transform) return none;
    if (auto it = ancestry_.find(transform); it != ancestry_.end()) return it->second;
    // A copy, since this transform's own canvas and groups are added to it without touching the
    // parent's record.
    Ancestry a = Of(transform->parent());
    if (auto* canvas = transform->GetComponent<Canvas>()) {
        a.canvas = true;
        a.blocked = a.blocked || !canvas->isActiveAndEnabled();
    }
    if (transform->GetComponent<CanvasGroup>()) a.groups = transform;
    return ancestry_.emplace(transform, a).first->second;
}

bool CanvasChains::UnderDrawingCanvases(const Transform& transform) {
    const Ancestry& a = Of(&transform);
    return a.canvas && !a.blocked;
}

bool CanvasChains::IsDrawn(const Graphic& graphic) {
    return graphic.isActiveAndEnabled() && UnderDrawingCanvases(graphic.transform());
}

float CanvasChains::GroupAlpha(const Transform& transform) {
    float alpha = 1.0f;
    // Jumps from one transform with groups to the next, passing over those that have none.
    for (const Transform* t = Of(&transform).groups; t; t = Of(t->parent()).groups) {
        t->sceneObject().GetComponents(groupsScratch_);
        for (auto* g : groupsScratch_)
            if (g->enabled()) alpha *= g->alpha();
    }
    return alpha;
}

}  // namespace Engine::UI
