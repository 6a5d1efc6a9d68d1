/*
 * Answers which canvas draws an element, in what order and at what scale, by walking parent
 * transforms and by arithmetic on the screen size. Nothing is kept between calls, so a changed
 * hierarchy, reference or window size shows in the next answer. The scale factor is worked out
 * from the screen area, so letterboxing is settled before the scale rule applies.
 */
#include "platform/ui/Canvas.h"

#include "platform/core/Transform.h"
#include "platform/render/Screen.h"
#include "platform/ui/CanvasChains.h"

#include <algorithm>
#include <cmath>

namespace Engine::UI {
namespace {
Vector2 CurrentScreen() {
    return {static_cast<float>(Render::Screen::width()), static_cast<float>(Render::Screen::height())};
}
bool Scales(const Vector2& reference) { return reference.x > 0.0f && reference.y > 0.0f; }
}  // namespace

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

bool Canvas::IsDrawn(const Transform& transform) { return CanvasChains().UnderDrawingCanvases(transform); }

int Canvas::SortingOrderOf(const Transform& transform) {
    Canvas* canvas = Of(transform);
    return canvas ? canvas->rootCanvas()->sortingOrder : 0;
}

Rect Canvas::ScreenAreaFor(const Vector2& screen) const {
    const Vector2& ref = referenceSize;
    if (!Scales(ref) || screen.x <= 0.0f || screen.y <= 0.0f) return Rect(0, 0, screen.x, screen.y);
    // A square counts as landscape, so a square screen is letterboxed only for a portrait
    // reference.
    const bool landscapeReference = ref.x >= ref.y, landscapeScreen = screen.x >= screen.y;
    if (landscapeReference == landscapeScreen) return Rect(0, 0, screen.x, screen.y);
    // Across the screen's short side at the reference's aspect, centred.
    if (landscapeReference) {
        // A 1920x1080 reference on a 1080x1920 screen gives h = 1080 * 1080 / 1920 = 607.5, with
        // its bottom edge at 656.25.
        const float h = screen.x * ref.y / ref.x;
        return Rect(0, (screen.y - h) * 0.5f, screen.x, h);
    }
    const float w = screen.y * ref.x / ref.y;
    return Rect((screen.x - w) * 0.5f, 0, w, screen.y);
}

float Canvas::ScaleFactorFor(const Vector2& screen) const {
    const Vector2& ref = referenceSize;
    if (!Scales(ref)) return 1.0f;
    const Rect area = ScreenAreaFor(screen);
    // An area without width or height would give a factor of zero, so 1 is returned.
    if (area.width <= 0.0f || area.height <= 0.0f) return 1.0f;
    const float byWidth = area.width / ref.x, byHeight = area.height / ref.y;
    switch (scaleRule) {
        case CanvasScaleRule::MatchWidth: return byWidth;
        case CanvasScaleRule::MatchHeight: return byHeight;
        case CanvasScaleRule::Blend: {
            const float t = std::clamp(heightWeight, 0.0f, 1.0f);
            // Averaging the logarithms makes the blend geometric: factors 2 and 0.5 at t = 0.5
            // give 1, where a plain average would give 1.25.
            return std::exp2(std::log2(byWidth) * (1.0f - t) + std::log2(byHeight) * t);
        }
        case CanvasScaleRule::FitReference: break;
    }
    return std::min(byWidth, byHeight);
}

float Canvas::scaleFactor() const { return ScaleFactorFor(CurrentScreen()); }
Rect Canvas::screenArea() const { return ScreenAreaFor(CurrentScreen()); }

}  // namespace Engine::UI
