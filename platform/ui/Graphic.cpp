#include "platform/ui/Graphic.h"

#include "platform/core/ComponentSearch.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"

namespace Engine::UI {

RectTransform* Graphic::rectTransform() const { return dynamic_cast<RectTransform*>(&transform()); }

float Graphic::effectiveAlpha() const { return color.a * CanvasGroup::AlphaAt(transform()); }

bool Graphic::IsDrawn() const { return isActiveAndEnabled() && Canvas::IsDrawn(transform()); }

std::vector<Graphic*> Graphic::ActiveInHierarchyOrder() {
    static ComponentSearch<Graphic> search;  // one for the renderer and the raycasters: same objects, same frame
    return search.FindAll();
}

}  // namespace Engine::UI
