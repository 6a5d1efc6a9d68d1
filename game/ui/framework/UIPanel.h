#pragma once

#include "game/ui/framework/Enums.h"
#include "game/ui/framework/ExecutionOrder.h"
#include "game/ui/framework/UIBehaviour.h"
#include "game/ui/framework/UIPanelIdentifier.h"
#include "platform/core/Event.h"
#include "platform/core/Routine.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/GraphicRaycaster.h"

#include <memory>
#include <string>
#include <vector>

namespace VorlGames::VorlUI::Runtime::Scripts::Components {

class UIAnimator;
class UIButton;
class UIMasterCanvas;

// A screen: shows and hides with the transitions of its animated elements, and keeps the static
// lists of the panels that are showing or shown. Its object also carries a canvas and a graphic
// raycaster.
class UIPanel : public UIBehaviour {
public:
    // In the order they began to show; destroyed panels stay listed and read as none.
    static inline std::vector<Engine::Ref<UIPanel>> VisiblePanels;
    static inline std::vector<std::shared_ptr<Misc::UIPanelIdentifier>> VisiblePanelsIdentifiers;

    Engine::Event<> OnShowStart;
    Engine::Event<> OnShowEnd;
    Engine::Event<> OnHideStart;
    Engine::Event<> OnHideEnd;

    // ---- data ----
    std::shared_ptr<Misc::UIPanelIdentifier> _identifier;
    bool _useCustomStartPosition = true;
    Engine::Vector3 _customStartPosition;
    bool _useBackInputFeature = false;
    bool _clearBackInputStackOnShow = false;
    // What the back key presses for this panel (its close button), so that the key closes it the way
    // a tap does; without one the key just hides it.
    Engine::Ref<UIButton> _backButton;

    Enums::VisibilityState Visibility = Enums::VisibilityState::Visible;

    virtual std::shared_ptr<Misc::UIPanelIdentifier> Identifier() const { return _identifier; }
    virtual std::string GetIdentifierPotentialName() const { return {}; }
    virtual void Show(bool instant = false);
    virtual void Hide(bool instant = false);
    void StopTransitions();

    void SetMasterCanvas(UIMasterCanvas* canvas);
    UIMasterCanvas* masterCanvas() const;
    Engine::UI::Canvas* canvas();
    Engine::UI::GraphicRaycaster* graphicRaycaster();
    bool UseBackInputFeature() const { return _useBackInputFeature; }
    bool ClearBackInputStackOnShow() const { return _clearBackInputStackOnShow; }

    static bool IsVisible(const UIPanel* panel);
    static bool IsVisible(const std::shared_ptr<Misc::UIPanelIdentifier>& identifier);
    bool IsVisible() const { return IsVisible(Identifier()); }

    void ResetPosition() override;
    int executionOrder() const override { return Misc::ExecutionOrder::UIVIEW; }

protected:
    void Awake() override;

    virtual void OnShowEnumeratorStart() {}
    virtual void OnShowEnumeratorEnd() {}
    virtual void OnHideEnumeratorStart() {}
    virtual void OnHideEnumeratorEnd() {}
    virtual Engine::Routine ShowEnumerator(bool instant);
    virtual Engine::Routine HideEnumerator(bool instant);

private:
    void EnsureInitialized();
    void StopShow();
    void StopHide();
    void SetDrawing(bool canvasOn, bool raycasterOn);
    // Plays the show or hide transition of each element; the wait for the longest.
    static float PlayElements(const std::vector<Engine::Ref<UIAnimator>>& elements, bool show);
    static void JumpElements(const std::vector<Engine::Ref<UIAnimator>>& elements, bool show);

    bool _initialized = false;
    Engine::Ref<Engine::UI::Canvas> _canvas;
    Engine::Ref<Engine::UI::GraphicRaycaster> _graphicRaycaster;
    Engine::RoutineHandle showRoutine_;
    Engine::RoutineHandle hideRoutine_;
    std::vector<Engine::Ref<UIAnimator>> _uiElements;
    std::vector<Engine::Ref<UIAnimator>> _uiElementsNotIgnoredShow;
    std::vector<Engine::Ref<UIAnimator>> _uiElementsNotIgnoredHide;
    Engine::Ref<UIMasterCanvas> _masterCanvas;
};

}  // namespace VorlGames::VorlUI::Runtime::Scripts::Components
