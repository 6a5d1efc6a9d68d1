#include "sdk/crosspromo/FullScreenHideMoreGamesMock.h"

#include "platform/core/Debug.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DocumentComponent.h"

#include <exception>

namespace Vantorin::CrossPromo {

void FullScreenHideMoreGamesMock::Awake() { ::Engine::Object::KeepAcrossSceneLoads(sceneObject()); }

// The document builds its tree when it is enabled, which for a component listed after this one comes
// after this Awake; by Start every component of the object is enabled.
void FullScreenHideMoreGamesMock::Start() {
    auto* document = sceneObject().GetComponent<::Engine::UI::DocumentComponent>();
    const auto root = document ? document->rootVisualElement() : nullptr;
    auto* button = root ? root->FindFirst<::Engine::UI::ButtonElement>() : nullptr;
    if (!button) {
        ::Engine::Debug::LogError(
            "[FullScreenHideMoreGamesMock] No button in the object's UI document; nothing will close the page.", this);
        return;
    }
    // Bound to this component: a tree outliving it never calls back into it.
    button->clicked.Add(this, [this] { OnClick(); });
}

void FullScreenHideMoreGamesMock::OnClick() {
    try {
        Clicked.Raise();
    } catch (const std::exception& e) {
        ::Engine::Debug::LogException(e, this);
    }
    ::Engine::Object::Destroy(sceneObject());
}

}  // namespace Vantorin::CrossPromo
