/*
 * Builds sliders that edit a live transform or camera. Each fill casts the component to the type
 * it handles and adds nothing when the cast fails; starting values and ranges are read once, at
 * the fill. The callbacks keep a Ref and test get() before each write, so they do nothing once it
 * yields null.
 */
#include "sdk/tester/overlay/ComponentFoldouts.h"

#include "platform/core/Ref.h"
#include "platform/core/Transform.h"
#include "platform/render/Camera.h"

namespace Vantorin::TesterGUI::Foldouts {

using namespace ElementFactoryExtensions;
using ::Engine::Vector3;

namespace {

// Returns a reference into the caller's vector, so assigning through it changes that vector.
float& Axis(Vector3& v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }

}  // namespace

void TransformComponentFoldout::FillComponent(IElementFactory& factory, ::Engine::Component& component) {
    auto* transform = dynamic_cast<::Engine::Transform*>(&component);
    if (!transform) return;
    const ::Engine::Ref<::Engine::Transform> held(transform);
    const char* names[] = {"X", "Y", "Z"};
    for (int axis = 0; axis < 3; ++axis) {
        Vector3 scale = transform->localScale();
        const float v = Axis(scale, axis);
        // The range runs from half to double the current scale: 2 gives 1 to 4.
        AddSlider(factory, std::string("Scale ") + names[axis], v * 0.5f, v + v, v, [held, axis](float value) {
            if (auto* t = held.get()) {
                // Reads the vector afresh so that changes made to the other axes since the fill
                // survive.
                Vector3 now = t->localScale();
                Axis(now, axis) = value;
                t->SetLocalScale(now);
            }
        });
    }
    for (int axis = 0; axis < 3; ++axis) {
        Vector3 position = transform->localPosition();
        const float v = Axis(position, axis);
        AddSlider(factory, std::string("Pos ") + names[axis], v - 2, v + 2, v, [held, axis](float value) {
            if (auto* t = held.get()) {
                Vector3 now = t->localPosition();
                Axis(now, axis) = value;
                t->SetLocalPosition(now);
            }
        });
    }
}

void CameraFoldout::FillComponent(IElementFactory& factory, ::Engine::Component& component) {
    auto* camera = dynamic_cast<::Engine::Render::Camera*>(&component);
    if (!camera) return;
    const ::Engine::Ref<::Engine::Render::Camera> held(camera);
    AddLabel(factory, "Camera");
    AddSlider(factory, "Fov", 0, 360, camera->fieldOfView, [held](float value) {
        if (auto* c = held.get()) c->fieldOfView = value;
    });
}

}  // namespace Vantorin::TesterGUI::Foldouts
