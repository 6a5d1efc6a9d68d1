#pragma once

#include "platform/core/Behaviour.h"
#include "platform/core/Color.h"
#include "platform/core/Rect.h"
#include "platform/core/Vector2.h"
#include "platform/core/Vector3.h"
#include "platform/render/Ray.h"

#include <vector>

namespace Engine::Render {

// A camera as state: lens and viewport, and the conversions between screen, viewport and world.
// It looks along its object's forward axis (+Z, left-handed, Y up); the object's scale is ignored.
// Screen points are pixels from the bottom-left of the screen; viewport points run 0..1 over the
// camera's own rectangle. In a point given to or returned by the conversions, z is the distance in
// front of the camera along its forward axis.
class Camera : public Behaviour {
public:
    float fieldOfView = 60.0f;  // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    bool orthographic = false;
    float orthographicSize = 5.0f;                // half the view's height in world units
    Rect rect{0, 0, 1, 1};                        // normalized viewport rectangle on the screen
    float depth = 0.0f;                           // cameras draw in rising depth, later ones over earlier ones
    Color clearColor{0.19f, 0.30f, 0.47f, 1.0f};  // fills the viewport before the camera draws
    int cullingMask = -1;

    // The first enabled camera tagged "MainCamera" on an active object, or none.
    static Camera* main();
    static const std::vector<Camera*>& allCameras();

    Rect pixelRect() const;
    int pixelWidth() const;
    int pixelHeight() const;
    // Width over height of the pixel rectangle unless set.
    float aspect() const;
    void SetAspect(float aspect) { aspectOverride_ = aspect; }
    void ResetAspect() { aspectOverride_ = 0.0f; }

    // Rays start on the near plane.
    Ray ScreenPointToRay(const Vector3& screenPoint) const;
    Ray ViewportPointToRay(const Vector3& viewportPoint) const;
    Vector3 ScreenToWorldPoint(const Vector3& screenPoint) const;
    Vector3 ViewportToWorldPoint(const Vector3& viewportPoint) const;
    Vector3 WorldToScreenPoint(const Vector3& worldPoint) const;
    Vector3 WorldToViewportPoint(const Vector3& worldPoint) const;
    Vector3 ScreenToViewportPoint(const Vector3& screenPoint) const;
    Vector3 ViewportToScreenPoint(const Vector3& viewportPoint) const;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    // Camera-space point (x right, y up, z forward) for a viewport point at depth z.
    Vector3 ViewportToLocal(const Vector3& viewportPoint) const;
    float aspectOverride_ = 0.0f;
};

}  // namespace Engine::Render
