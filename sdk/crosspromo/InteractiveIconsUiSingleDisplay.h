#pragma once

#include "platform/core/Event.h"
#include "platform/core/Ref.h"
#include "platform/core/SceneBehaviour.h"
#include "platform/input/PointerEvents.h"
#include "platform/runtime/StablePriorityQueue.h"

#include <memory>

namespace Engine::UI {
class Image;
class CanvasGroup;
}  // namespace Engine::UI

namespace Vantorin::CrossPromo {
class CrossPromoService;
namespace InteractiveIcons {
class InteractiveIcon;
}
}  // namespace Vantorin::CrossPromo

namespace Vantorin::CrossPromo::InteractiveIconsUI {

// One icon in an image of the 2D UI toolkit, faded in and out by a canvas group. Hidden until its first
// icon is ready; a click opens the promoted game and replaces the icon by the next one. Displays created
// together are served in priority order (lowest first, equal ones in the order they started) by one
// drain that waits, without a time-out, until the service has an icon. Its routines stop with it, and
// its icon is destroyed with it. Main thread only.
class InteractiveIconsUiSingleDisplay : public ::Engine::SceneBehaviour, public ::Engine::Input::IPointerClickHandler {
public:
    bool loadAdAtStart = true;
    int priority = 1;
    ::Engine::Ref<::Engine::UI::Image> image;
    ::Engine::Ref<::Engine::UI::CanvasGroup> canvasGroup;

    ::Engine::Event<InteractiveIconsUiSingleDisplay*> Shown;
    ::Engine::Event<InteractiveIconsUiSingleDisplay*> Hidden;

    bool IsVisible() const { return isVisible; }
    const std::shared_ptr<InteractiveIcons::InteractiveIcon>& Ad() const { return ad; }

    void Show();
    void Hide();
    void NextAd();
    void Unload();

    void OnPointerClick(::Engine::Input::PointerEventData& data) override;

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    ::Engine::Routine StartQueueDrain();
    ::Engine::Routine LoadAd();
    ::Engine::Routine ShowNextAd();
    ::Engine::Routine ShowWhenReady();
    void ChangeVisibility(bool visible);
    void PutTexture();

    static ::Engine::StablePriorityQueue<::Engine::Ref<InteractiveIconsUiSingleDisplay>, int>& InitQueue();
    static bool alreadyStartedInit;

    std::shared_ptr<InteractiveIcons::InteractiveIcon> ad;
    std::weak_ptr<CrossPromoService> service;
    bool forceHide = false;
    bool isVisible = false;
};

}  // namespace Vantorin::CrossPromo::InteractiveIconsUI
