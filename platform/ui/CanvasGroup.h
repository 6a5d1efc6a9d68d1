#pragma once

#include "platform/core/Behaviour.h"

namespace Engine::UI {

// The opacity of an element and everything below it; nested groups multiply. A group that is not
// interactable turns off the controls below it.
class CanvasGroup : public Behaviour {
public:
    float alpha() const { return alpha_; }
    // Clamped to 0..1.
    void SetAlpha(float value);
    bool interactable = true;

    // The product of the enabled groups from `transform` up.
    static float AlphaAt(const Transform& transform);

private:
    float alpha_ = 1.0f;
};

}  // namespace Engine::UI
