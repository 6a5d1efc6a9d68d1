#include "platform/ui/Graphic.h"

#include "platform/core/ComponentSearch.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"

#include <algorithm>
#include <utility>

namespace Engine::UI {

RectTransform* Graphic::rectTransform() const { return dynamic_cast<RectTransform*>(&transform()); }

float Graphic::effectiveAlpha() const { return color.a * CanvasGroup::AlphaAt(transform()); }

bool Graphic::IsDrawn() const { return isActiveAndEnabled() && Canvas::IsDrawn(transform()); }

std::vector<Graphic*> Graphic::ActiveInHierarchyOrder() {
    static ComponentSearch<Graphic> search;  // one for the renderer and the raycasters: same objects, same frame
    return search.FindAll();
}

std::vector<Graphic*> Graphic::InDrawOrder() {
    std::vector<Graphic*> graphics = ActiveInHierarchyOrder();
    // Without a sorting order on any canvas the hierarchy order is the draw order, and no graphic's
    // parent chain needs a walk: the common case, asked every frame by the renderer and each raycast.
    static ComponentSearch<Canvas> canvases;
    const std::vector<Canvas*> all = canvases.FindAll();
    if (std::none_of(all.begin(), all.end(), [](const Canvas* c) { return c->sortingOrder != 0; })) return graphics;
    std::vector<std::pair<int, Graphic*>> keyed;
    keyed.reserve(graphics.size());
    bool sorted = true;
    for (Graphic* g : graphics) {
        keyed.emplace_back(Canvas::SortingOrderOf(g->transform()), g);
        if (keyed.size() > 1 && keyed[keyed.size() - 2].first > keyed.back().first) sorted = false;
    }
    if (sorted) return graphics;
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t i = 0; i < keyed.size(); ++i) graphics[i] = keyed[i].second;
    return graphics;
}

}  // namespace Engine::UI
