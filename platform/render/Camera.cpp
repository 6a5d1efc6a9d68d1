/*
 * Converts points between screen pixels, viewport coordinates (0 to 1 across the camera's
 * rectangle) and world space, and keeps the list of enabled cameras. Screen conversions go through
 * the viewport form, and viewport points pass through camera-local space on the way to the world.
 * The z value is the depth along the camera's forward axis and passes through the pixel
 * conversions unchanged.
 */
#include "platform/render/Camera.h"

#include "platform/core/SceneObject.h"
#include "platform/core/FloatMath.h"
#include "platform/core/Transform.h"
#include "platform/render/Screen.h"

#include <algorithm>
#include <cmath>

namespace Engine::Render {
namespace {
std::vector<Camera*>& Enabled() {
    // Built on first use, so it doesn't depend on the order of static initialisation. The pointers
    // are not owned; OnDisable takes them out.
    static std::vector<Camera*> cameras;
    return cameras;
}
}  // namespace

// With several tagged cameras, the one enabled earliest wins.
Camera* Camera::main() {
    for (Camera* c : Enabled())
        if (c->sceneObject().CompareTag("MainCamera")) return c;
    return nullptr;
}

const std::vector<Camera*>& Camera::allCameras() { return Enabled(); }

void Camera::OnEnable() { Enabled().push_back(this); }

void Camera::OnDisable() {
    auto& cameras = Enabled();
    cameras.erase(std::remove(cameras.begin(), cameras.end(), this), cameras.end());
}

Rect Camera::pixelRect() const {
    float sw = static_cast<float>(Screen::width()), sh = static_cast<float>(Screen::height());
    // The viewport rectangle is cut to the screen, as a camera cannot draw outside it.
    float x0 = FloatMath::Clamp01(rect.xMin()), y0 = FloatMath::Clamp01(rect.yMin());
    float x1 = FloatMath::Clamp01(rect.xMax()), y1 = FloatMath::Clamp01(rect.yMax());
    // On a screen 800 wide, a rectangle from -0.25 to 0.5 is cut to 0 to 0.5, which gives x 0 and
    // width 400. One wholly outside gets zero size, which the callers guard against.
    return Rect(x0 * sw, y0 * sh, (x1 - x0) * sw, (y1 - y0) * sh);
}

int Camera::pixelWidth() const { return static_cast<int>(std::lround(pixelRect().width)); }
int Camera::pixelHeight() const { return static_cast<int>(std::lround(pixelRect().height)); }

float Camera::aspect() const {
    if (aspectOverride_ > 0.0f) return aspectOverride_;
    Rect r = pixelRect();
    // A rectangle without height gives 1, which avoids a division by zero.
    return r.height > 0.0f ? r.width / r.height : 1.0f;
}

Vector3 Camera::ScreenToViewportPoint(const Vector3& p) const {
    Rect r = pixelRect();
    return {r.width > 0.0f ? (p.x - r.x) / r.width : 0.0f, r.height > 0.0f ? (p.y - r.y) / r.height : 0.0f, p.z};
}

Vector3 Camera::ViewportToScreenPoint(const Vector3& v) const {
    Rect r = pixelRect();
    return {r.x + v.x * r.width, r.y + v.y * r.height, v.z};
}

// Maps 0..1 to -1..1 and scales by the half extents of the view. Orthographic extents don't depend
// on depth. In perspective they grow with it: with a 60 degree field of view, v.y = 1 at depth 10
// gives y = 10 * tan(30°), about 5.77.
Vector3 Camera::ViewportToLocal(const Vector3& v) const {
    float nx = v.x * 2.0f - 1.0f, ny = v.y * 2.0f - 1.0f;
    if (orthographic) return {nx * orthographicSize * aspect(), ny * orthographicSize, v.z};
    float tanHalf = std::tan(fieldOfView * 0.5f * FloatMath::Deg2Rad);
    return Vector3(nx * tanHalf * aspect(), ny * tanHalf, 1.0f) * v.z;
}

Ray Camera::ViewportPointToRay(const Vector3& v) const {
    const Transform& t = transform();
    Quaternion q = t.rotation();
    // Orthographic rays are parallel, so the viewport point moves the origin and the direction
    // stays the camera's forward.
    if (orthographic) return Ray(t.position() + q * ViewportToLocal({v.x, v.y, nearClipPlane}), q * Vector3::forward());
    Vector3 through = ViewportToLocal({v.x, v.y, 1.0f});
    // The local point has z = 1, so multiplying by the near distance puts the origin exactly on
    // the near plane.
    return Ray(t.position() + q * (through * nearClipPlane), q * through);
}

Ray Camera::ScreenPointToRay(const Vector3& p) const { return ViewportPointToRay(ScreenToViewportPoint(p)); }

Vector3 Camera::ViewportToWorldPoint(const Vector3& v) const {
    const Transform& t = transform();
    return t.position() + t.rotation() * ViewportToLocal(v);
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& p) const { return ViewportToWorldPoint(ScreenToViewportPoint(p)); }

Vector3 Camera::WorldToViewportPoint(const Vector3& world) const {
    const Transform& t = transform();
    // Undoes the camera's position and rotation only; the transform's scale plays no part in
    // either direction.
    Vector3 local = Quaternion::Inverse(t.rotation()) * (world - t.position());
    if (orthographic) {
        float hw = orthographicSize * aspect(), hh = orthographicSize;
        return {hw > 0.0f ? local.x / hw * 0.5f + 0.5f : 0.5f, hh > 0.0f ? local.y / hh * 0.5f + 0.5f : 0.5f, local.z};
    }
    float tanHalf = std::tan(fieldOfView * 0.5f * FloatMath::Deg2Rad);
    // A point on the camera's own plane has no projection; keep the numbers finite.
    float z = std::fabs(local.z) < 1e-7f ? (local.z < 0.0f ? -1e-7f : 1e-7f) : local.z;
    // Returns the true depth, not the adjusted divisor. A negative z means the point is behind the
    // camera, where x and y come out mirrored, so check z before using them.
    return {local.x / (z * tanHalf * aspect()) * 0.5f + 0.5f, local.y / (z * tanHalf) * 0.5f + 0.5f, local.z};
}

Vector3 Camera::WorldToScreenPoint(const Vector3& world) const {
    return ViewportToScreenPoint(WorldToViewportPoint(world));
}

}  // namespace Engine::Render
