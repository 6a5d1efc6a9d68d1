/*
 * Fills the slots of a layout document with icons and draws them once their pictures are ready.
 * SetUpSlots gathers the slot elements on each enable, PrepareAds waits for ads and gives one to
 * each slot, and ShowWhenReady waits for the textures and puts them on the elements. The lists
 * icons, displays and ads are matched by index: slot 2 draws displays[2] and clicks ads[2]. The
 * elements may be replaced when the document rebuilds its tree, while displays and ads stay until
 * DestroyIcons.
 */
#include "sdk/crosspromo/InteractiveIconsUiOverlay.h"

#include "platform/core/SceneObject.h"
#include "platform/core/Waits.h"
#include "platform/ui/DocumentComponent.h"
#include "platform/ui/VisualElement.h"
#include "sdk/crosspromo/AdFormats.h"
#include "sdk/crosspromo/CrossPromoService.h"
#include "sdk/crosspromo/IconDisplay.h"
#include "sdk/crosspromo/InteractiveIcon.h"
#include "sdk/crosspromo/SafeArea.h"
#include "sdk/foundation/core/Core.h"
#include "sdk/foundation/logging/Log.h"

#include <functional>

namespace Vantorin::CrossPromo::InteractiveIconsUI {

using ::Engine::UI::DisplayStyle;
using ::Engine::UI::DocumentComponent;
using ::Engine::UI::VisualElement;

::Engine::Ref<InteractiveIconsUiOverlay>& InteractiveIconsUiOverlay::Instance() {
    static ::Engine::Ref<InteractiveIconsUiOverlay> instance;
    return instance;
}

::Engine::Event<>& InteractiveIconsUiOverlay::Init() {
    static ::Engine::Event<> init;
    return init;
}

// ---- lifecycle ----

void InteractiveIconsUiOverlay::Awake() {
    Instance() = ::Engine::Ref<InteractiveIconsUiOverlay>(this);
    service = Core::GetService<CrossPromoService>();
}

void InteractiveIconsUiOverlay::Start() {
    if (showIconsOnStart && !HasPlacedIcons()) ShowAll();
}

void InteractiveIconsUiOverlay::OnEnable() {
    const auto* document = Document();
    if (document && document->rootVisualElement())
        SetUpSlots();
    else
        // A document enabled after this component builds its tree later in the same activation.
        StartRoutine(SetUpWhenDocumentShown());
}

void InteractiveIconsUiOverlay::OnDestroy() {
    if (HasPlacedIcons()) DestroyIcons();
}

DocumentComponent* InteractiveIconsUiOverlay::Document() const {
    if (iconLayoutDocument) return iconLayoutDocument.get();
    return sceneObject().GetComponent<DocumentComponent>();
}

bool InteractiveIconsUiOverlay::HasPlacedIcons() const {
    for (const auto& ad : ads)
        if (ad) return true;
    return false;
}

// ---- slots ----

::Engine::Routine InteractiveIconsUiOverlay::SetUpWhenDocumentShown() {
    const ::Engine::Ref<DocumentComponent> document(Document());
    if (!document) {
        Log::Warning("[CP] The interactive icons overlay on \"" + sceneObject().name() + "\" has no layout document.");
        co_return;
    }
    // A document destroyed during the wait also ends it, as its tree would never come. That is why
    // the document is tested again before the slots are set up.
    const std::function<bool()> shown = [document] { return !document || document->rootVisualElement() != nullptr; };
    co_await ::Engine::Tasks::WaitUntilTrue(shown);
    if (document) SetUpSlots();
}

void InteractiveIconsUiOverlay::SetUpSlots() {
    auto* document = Document();
    const auto root = document ? document->rootVisualElement() : nullptr;
    if (!root) return;
    icons.clear();
    for (auto* element : root->FindAllWithClass(IconClassname)) icons.push_back(element->SharedFromThis());
    iconCount = static_cast<int>(icons.size());
    // Only the first set-up creates empty entries. On a later enable the displays belong to icons
    // already placed, and clearing them would leave nothing to show again.
    if (!slotsMade_) {
        displays.assign(icons.size(), nullptr);
        slotsMade_ = true;
    }
    if (overrideIconSizeInLayout) {
        // Converts millimetres to panel units: 15 mm at a reference of 96 dpi gives 96 * 15 /
        // 25.4, about 56.7.
        const float size = document->panel().referenceDpi * iconSizeInMm / MmInInch;
        for (const auto& icon : icons) {
            icon->style.width = ::Engine::UI::Length(size);
            icon->style.height = ::Engine::UI::Length(size);
        }
    }
    for (auto* area : root->FindAll<SafeArea>()) area->pickingMode = ::Engine::UI::PickingMode::Ignore;
    // Everything starts hidden, also for listeners of Init. Icons placed before the overlay was
    // disabled come back through ShowWhenReady, which gives the new elements their pictures and
    // click handlers.
    HideAll();
    Init().Raise();
    if (HasPlacedIcons()) showing_ = StartRoutine(ShowWhenReady());
}

void InteractiveIconsUiOverlay::SetShown(bool overlayShown, const std::vector<bool>& iconShown) {
    if (auto* document = Document(); document && document->rootVisualElement())
        document->rootVisualElement()->style.display = overlayShown ? DisplayStyle::Flex : DisplayStyle::None;
    // A slot beyond the end of iconShown counts as not shown, so HideAll can pass an empty list.
    for (std::size_t i = 0; i < icons.size(); ++i)
        icons[i]->style.display = i < iconShown.size() && iconShown[i] ? DisplayStyle::Flex : DisplayStyle::None;
}

void InteractiveIconsUiOverlay::BindClick(std::size_t slot) {
    if (slot >= icons.size()) return;
    const auto& element = icons[slot];
    // Drops this element's earlier handler and the records of elements that no longer exist, and
    // keeps those of other slots. PrepareAds and ShowWhenReady both bind the same slot; without
    // this step one tap would call Click twice.
    std::erase_if(clickBindings_, [&element](const ClickBinding& binding) {
        const auto bound = binding.element.lock();
        if (bound && bound != element) return false;
        if (bound) bound->pointerClicked.Remove(binding.token);
        return true;
    });
    // Held weakly, so a handler left on an element does not keep its icon alive and does nothing
    // once the icon is gone.
    const std::weak_ptr<InteractiveIcons::InteractiveIcon> icon = slot < ads.size() ? ads[slot] : nullptr;
    const auto token = element->pointerClicked.Add(this, [icon] {
        if (const auto clicked = icon.lock()) clicked->Click();
    });
    clickBindings_.push_back({element, token});
}

// ---- filling and showing ----

::Engine::Routine InteractiveIconsUiOverlay::PrepareAds() {
    const std::function<bool()> available = [] {
        const auto running = Core::GetService<CrossPromoService>();
        return running && running->IsAdAvailable(AdUnit::InteractiveIcon);
    };
    // There is no time limit: the routine waits until an ad is available or it is stopped.
    co_await ::Engine::Tasks::WaitUntilTrue(available);
    const auto running = Core::GetService<CrossPromoService>();
    service = running;
    ads = running->GetAdsInBulk<InteractiveIcon>(iconCount);
    // The loop below writes displays by ad index, so the list must be at least as long as ads.
    if (displays.size() < ads.size()) displays.resize(ads.size());
    for (std::size_t slot = 0; slot < ads.size(); ++slot) {
        // A slot may get no ad; its display stays null and ShowWhenReady leaves it hidden.
        if (!ads[slot]) continue;
        ads[slot]->Show();
        displays[slot] = ads[slot]->Display();
        BindClick(slot);
    }
    co_await ShowWhenReady();
}

::Engine::Routine InteractiveIconsUiOverlay::ShowWhenReady() {
    co_await ::Engine::Tasks::NextFrame();
    // Waits on a copy, because DestroyIcons can empty the member list meanwhile. After the wait
    // the member list is read again, so slots emptied by then are skipped.
    const auto waiting = displays;
    const std::function<bool()> ready = [waiting] {
        for (const auto& display : waiting)
            if (display && !display->IsReady()) return false;
        return true;
    };
    co_await ::Engine::Tasks::WaitUntilTrue(ready);
    // Set once: later frames of a GIF do not reach the overlay.
    std::vector<bool> shown(icons.size(), false);
    bool anyShown = false;
    // Both limits are needed, since a rebuilt tree may have a different number of slots than there
    // are displays. With four slots and three displays, the fourth keeps its false and stays
    // hidden.
    for (std::size_t slot = 0; slot < icons.size() && slot < displays.size(); ++slot) {
        if (!displays[slot]) continue;
        const auto texture = displays[slot]->Tex();
        icons[slot]->style.backgroundImage = texture;
        shown[slot] = texture != nullptr;
        anyShown = anyShown || shown[slot];
        // Also after the document rebuilt its tree, the slot's element is the one clicked.
        BindClick(slot);
    }
    // Slots without a picture stay hidden rather than drawn empty.
    SetShown(anyShown, shown);
}

// ---- operations ----

void InteractiveIconsUiOverlay::ShowAll() {
    if (!HasPlacedIcons()) {
        // One fill at a time: a second would take icons that nothing shows or destroys.
        if (!preparing_.IsRunning()) preparing_ = StartRoutine(PrepareAds());
        return;
    }
    // The icons are already there, so this loads nothing new and only draws them again.
    showing_ = StartRoutine(ShowWhenReady());
}

void InteractiveIconsUiOverlay::HideAll() { SetShown(false, {}); }

void InteractiveIconsUiOverlay::UnloadAll() {
    // Both routines stop first. Otherwise PrepareAds could fill the slots again after the unload,
    // or ShowWhenReady could draw over it.
    StopRoutine(preparing_);
    StopRoutine(showing_);
    DestroyIcons();
    // The elements still refer to textures that destroying the icons has released.
    for (const auto& icon : icons) icon->style.backgroundImage.reset();
    HideAll();
}

void InteractiveIconsUiOverlay::DestroyIcons() {
    // Destroy runs while ads still holds each icon, because the controller gives up its own
    // reference during the call.
    for (const auto& ad : ads)
        if (ad) ad->Destroy();
    // An element from an earlier tree may be gone already; its handler went with it.
    for (const auto& binding : clickBindings_)
        if (const auto element = binding.element.lock()) element->pointerClicked.Remove(binding.token);
    clickBindings_.clear();
    ads.clear();
    // Empties the entries but keeps their number, so the list still matches the slots for the next
    // fill.
    displays.assign(displays.size(), nullptr);
}

}  // namespace Vantorin::CrossPromo::InteractiveIconsUI
