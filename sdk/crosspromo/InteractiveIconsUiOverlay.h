#pragma once

#include "platform/core/Event.h"
#include "platform/core/Ref.h"
#include "platform/core/SceneBehaviour.h"

#include <memory>
#include <vector>

namespace Engine::UI {
class DocumentComponent;
class VisualElement;
}  // namespace Engine::UI

namespace Vantorin::CrossPromo {
class CrossPromoService;
namespace InteractiveIcons {
class IconDisplay;
class InteractiveIcon;
}  // namespace InteractiveIcons
}  // namespace Vantorin::CrossPromo

namespace Vantorin::CrossPromo::InteractiveIconsUI {

// Icons of other games over the screen, in the slots of a layout document: every element with the
// class "icon" is a slot. Filled once, all slots together, when asked (or at start); the icons stay until
// UnloadAll or the overlay's destruction, and showing and hiding afterwards only toggles what is drawn.
// A slot shows its icon's picture as the element's background from the moment the icons are ready;
// slots without an icon stay hidden. Its routines stop with it and its icons are destroyed with it.
// Main thread only.
class InteractiveIconsUiOverlay : public ::Engine::SceneBehaviour {
public:
    static constexpr float MmInInch = 25.4f;
    static constexpr const char* IconClassname = "icon";

    int iconCount = 4;
    bool showIconsOnStart = false;
    bool overrideIconSizeInLayout = false;
    float iconSizeInMm = 15;
    // None: the document on the same scene object.
    ::Engine::Ref<::Engine::UI::DocumentComponent> iconLayoutDocument;

    // The last overlay created, while it lives.
    static ::Engine::Ref<InteractiveIconsUiOverlay>& Instance();
    // Raised each time an overlay is enabled, once its slots are set up.
    static ::Engine::Event<>& Init();

    void ShowAll();
    void HideAll();
    void UnloadAll();

    const std::vector<std::shared_ptr<::Engine::UI::VisualElement>>& Icons() const { return icons; }
    const std::vector<std::shared_ptr<InteractiveIcons::IconDisplay>>& Displays() const { return displays; }
    const std::vector<std::shared_ptr<InteractiveIcons::InteractiveIcon>>& Ads() const { return ads; }

protected:
    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDestroy() override;

private:
    ::Engine::UI::DocumentComponent* Document() const;
    ::Engine::Routine SetUpWhenDocumentShown();
    void SetUpSlots();
    ::Engine::Routine PrepareAds();
    ::Engine::Routine ShowWhenReady();
    void BindClick(std::size_t slot);
    void SetShown(bool overlayShown, const std::vector<bool>& iconShown);
    bool HasPlacedIcons() const;
    void DestroyIcons();

    std::vector<std::shared_ptr<::Engine::UI::VisualElement>> icons;
    std::vector<std::shared_ptr<InteractiveIcons::IconDisplay>> displays;
    std::vector<std::shared_ptr<InteractiveIcons::InteractiveIcon>> ads;
    std::weak_ptr<CrossPromoService> service;
    bool slotsMade_ = false;
    ::Engine::RoutineHandle preparing_;
    ::Engine::RoutineHandle showing_;
    // The click handler this overlay put on each slot element, so that it is there once.
    struct ClickBinding {
        std::weak_ptr<::Engine::UI::VisualElement> element;
        ::Engine::EventToken token = 0;
    };
    std::vector<ClickBinding> clickBindings_;
};

}  // namespace Vantorin::CrossPromo::InteractiveIconsUI
