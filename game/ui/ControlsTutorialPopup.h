#pragma once

#include "game/ui/framework/UIPopup.h"
#include "platform/core/Event.h"
#include "platform/core/Ref.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Task.h"
#include "platform/core/Vector3.h"
#include "platform/ui/CanvasGroup.h"

namespace Tollmere {

// The first thing a new player sees: one walk and one look-around gesture, each ticked off when done;
// shortly after both it reports itself complete. The tool buttons stay hidden meanwhile.
class ControlsTutorialPopup : public VorlGames::VorlUI::Runtime::Scripts::Components::UIPopup {
public:
    // Scene settings.
    Engine::Ref<Engine::UI::CanvasGroup> moveScreen;
    Engine::Ref<Engine::SceneObject> moveCheckmark;
    Engine::Ref<Engine::UI::CanvasGroup> dragScreen;
    Engine::Ref<Engine::SceneObject> dragCheckmark;
    // Seconds between the last tick and completion.
    float displayTimeAfterFinished = 1.0f;
    // World units to walk.
    float requiredMoveDistance = 1.0f;
    // Seconds of rotation input needed.
    float requiredRotationDuration = 0.25f;

    // Raised when the intro is finished.
    Engine::Event<> OnComplete;

    bool isMoveDone = false;
    bool isMoveStarted = false;
    Engine::Vector3 moveStartPos;
    bool isRotateStarted = false;
    bool isRotateDone = false;
    float rotateTimer = 0.0f;
    bool controlsIntroFinished = false;

    void FinishControlsIntro();

protected:
    void OnShowEnumeratorStart() override;
    void OnHideEnumeratorStart() override;
    void Update() override;

private:
    void CheckMove();
    void CheckRotate();
    // The tick shows and the instruction fades out over the second half of the display time.
    void TickOff(Engine::SceneObject* checkmark, Engine::UI::CanvasGroup* screen) const;
    Engine::Task<> CompleteAfterDisplayTime(float seconds);
};

}  // namespace Tollmere
