/*
 * Describes the rendering components to the component registry, pairing text names with types,
 * enum values and data members. `RegisterSceneTypes` does it all in one pass, handing each
 * component a callback that chains its fields. Members absent from a callback are not registered
 * here.
 */
#include "platform/render/SceneTypes.h"

#include "platform/render/Camera.h"
#include "platform/render/CameraRig.h"
#include "platform/render/Light.h"
#include "platform/render/Renderer.h"
#include "platform/render/WorldText.h"
#include "platform/scene/ComponentRegistry.h"

namespace Engine::Render {

// The viewport rectangle stays at its default: scenes have no split-screen cameras.
void RegisterSceneTypes() {
    ComponentRegistry::Register<Camera>("Camera", [](auto& f) {
        // Each string is tied to its member only by this pairing: the compiler checks the member
        // pointer, not the text, so renaming a member leaves the registered name unchanged.
        f.Field("fieldOfView", &Camera::fieldOfView)
            .Field("nearClipPlane", &Camera::nearClipPlane)
            .Field("farClipPlane", &Camera::farClipPlane)
            .Field("orthographic", &Camera::orthographic)
            .Field("orthographicSize", &Camera::orthographicSize)
            .Field("depth", &Camera::depth)
            .Field("clearColor", &Camera::clearColor)
            .Field("cullingMask", &Camera::cullingMask);
    });
    // Supplies the names for the enum type that the light's `type` field uses.
    ComponentRegistry::RegisterEnum<LightType>(
        "LightType", {{"Directional", LightType::Directional}, {"Point", LightType::Point}, {"Spot", LightType::Spot}});
    ComponentRegistry::Register<Light>("Light", [](auto& f) {
        f.Field("type", &Light::type)
            .Field("color", &Light::color)
            .Field("intensity", &Light::intensity)
            .Field("colorTemperature", &Light::colorTemperature)
            .Field("useColorTemperature", &Light::useColorTemperature)
            .Field("range", &Light::range)
            .Field("spotAngle", &Light::spotAngle);
    });
    // The list is written by hand, so a value added to `MeshShape` has no name here until it gets
    // its own pair.
    ComponentRegistry::RegisterEnum<MeshShape>("MeshShape", {{"Box", MeshShape::Box},
                                                             {"Plane", MeshShape::Plane},
                                                             {"Sphere", MeshShape::Sphere},
                                                             {"Cylinder", MeshShape::Cylinder},
                                                             {"Capsule", MeshShape::Capsule}});
    ComponentRegistry::Register<MeshRenderer>("MeshRenderer", [](auto& f) {
        // `MeshRenderer::Awake` copies `materialColor` into a new material, and only when the
        // renderer has none, so a value written after that does not recolour the material.
        f.Field("shape", &MeshRenderer::shape).Field("materialColor", &MeshRenderer::materialColor);
    });
    // Only the tint is listed; the sprite goes through `SetSprite`, which also resizes the local
    // box, a step that writing the pointer directly would miss.
    ComponentRegistry::Register<SpriteRenderer>("SpriteRenderer",
                                                [](auto& f) { f.Field("color", &SpriteRenderer::color); });
    ComponentRegistry::Register<WorldText>("WorldText", [](auto& f) {
        f.Field("text", &WorldText::text).Field("color", &WorldText::color).Field("fontSize", &WorldText::fontSize);
    });
    ComponentRegistry::Register<CameraRig>("CameraRig", [](auto& f) {
        f.Field("distance", &CameraRig::distance)
            .Field("height", &CameraRig::height)
            .Field("autoReverse", &CameraRig::autoReverse)
            .Field("reverseSpeed", &CameraRig::reverseSpeed);
    });
}

}  // namespace Engine::Render
