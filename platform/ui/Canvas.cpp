#include "platform/ui/Canvas.h"

#include "platform/core/Transform.h"

namespace Engine::UI {

bool Canvas::isRootCanvas() const {
    for (Transform* p = transform().parent(); p; p = p->parent())
        if (p->GetComponent<Canvas>()) return false;
    return true;
}

Canvas* Canvas::rootCanvas() {
    Canvas* root = this;
    for (Transform* p = transform().parent(); p; p = p->parent())
        if (auto* c = p->GetComponent<Canvas>()) root = c;
    return root;
}

Canvas* Canvas::Of(const Transform& transform) {
    for (const Transform* t = &transform; t; t = t->parent())
        if (auto* c = t->GetComponent<Canvas>()) return c;
    return nullptr;
}

bool Canvas::IsDrawn(const Transform& transform) {
    bool any = false;
    for (const Transform* t = &transform; t; t = t->parent())
        if (auto* c = t->GetComponent<Canvas>()) {
            if (!c->isActiveAndEnabled()) return false;
            any = true;
        }
    return any;
}

}  // namespace Engine::UI
