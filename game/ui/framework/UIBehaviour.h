#pragma once

#include "platform/core/SceneBehaviour.h"
#include "platform/core/Vector3.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"

namespace VorlGames::VorlUI::Runtime::Scripts::Components {

// The module's base component: it remembers the element's anchored position, rotation, scale and
// alpha when it is created, so that every show and hide starts from the same pose. Its object carries
// a rect transform and a canvas group.
class UIBehaviour : public Engine::SceneBehaviour {
public:
    Engine::Vector3 StartPosition;  // the third value is always 0
    Engine::Vector3 StartRotation;
    Engine::Vector3 StartScale = Engine::Vector3::one();
    float StartAlpha = 1.0f;

    // None when the object lacks them (a set-up error of the scene or template).
    Engine::UI::RectTransform* rectTransform();
    Engine::UI::CanvasGroup* canvasGroup();

    virtual void UpdateStartValues();
    virtual void UpdateStartPosition();
    virtual void UpdateStartRotation();
    virtual void UpdateStartScale();
    virtual void UpdateStartAlpha();
    virtual void ResetToStartValues();
    virtual void ResetPosition();
    virtual void ResetRotation();
    virtual void ResetScale();
    virtual void ResetAlpha();

protected:
    // Creation: captures the start values.
    void Awake() override;

private:
    Engine::Ref<Engine::UI::RectTransform> _rectTransform;
    Engine::Ref<Engine::UI::CanvasGroup> _canvasGroup;
};

}  // namespace VorlGames::VorlUI::Runtime::Scripts::Components
