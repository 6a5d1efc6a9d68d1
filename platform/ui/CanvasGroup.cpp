#include "platform/ui/CanvasGroup.h"

#include "platform/core/Transform.h"

#include <algorithm>

namespace Engine::UI {

void CanvasGroup::SetAlpha(float value) { alpha_ = std::clamp(value, 0.0f, 1.0f); }

float CanvasGroup::AlphaAt(const Transform& transform) {
    float alpha = 1.0f;
    for (const Transform* t = &transform; t; t = t->parent())
        for (auto* g : t->sceneObject().GetComponents<CanvasGroup>())
            if (g->enabled()) alpha *= g->alpha();
    return alpha;
}

}  // namespace Engine::UI
