#include "platform/ui/VisualElement.h"

namespace Engine::UI {

void VisualElement::Add(std::shared_ptr<VisualElement> child) {
    if (!child || child.get() == this) return;
    child->parent = this;
    children.push_back(std::move(child));
}

}  // namespace Engine::UI
