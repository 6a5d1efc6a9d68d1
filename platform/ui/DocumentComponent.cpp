/*
 * Puts a document on screen as a panel and keeps the list of shown panels that layout goes
 * through. Enabling builds a fresh element tree under a new root, attaches the panel, registers it
 * and lays it out; disabling or destroying undoes this through Drop. One LateUpdate hook, shared
 * by all components, lays out the registered panels again each frame. The list holds plain
 * pointers to panels inside the components, so a panel must be unregistered before its component
 * goes away.
 */
#include "platform/ui/DocumentComponent.h"

#include "platform/core/FrameHooks.h"
#include "platform/render/Screen.h"
#include "platform/ui/Controls.h"
#include "platform/ui/ElementLayout.h"
#include "platform/ui/ScrollView.h"

#include <algorithm>

namespace Engine::UI {

// ---- shown panels ----

namespace {
std::vector<Panel*>& ShownList() {
    static std::vector<Panel*> shown;
    return shown;
}
}  // namespace

const std::vector<Panel*>& Panel::Shown() { return ShownList(); }

Vector2 Panel::ScreenToPanel(const Panel* panel, const Vector2& screenTopLeft) {
    // A null or non-runtime panel throws instead of giving a position.
    if (!panel || !panel->isRuntime) throw PanelCastError();
    return panel->ToPanel(screenTopLeft);
}

void Panel::Register(Panel& panel) {
    auto& shown = ShownList();
    // A second registration changes nothing, not even the place in the list.
    if (std::find(shown.begin(), shown.end(), &panel) != shown.end()) return;
    // Keeps the list in rising order, with equal orders in order of registration: a new 1 among 0,
    // 1, 2 goes between 1 and 2. The place is found only here, so a changed sortingOrder needs a
    // new registration.
    auto at = std::upper_bound(shown.begin(), shown.end(), &panel,
                               [](const Panel* a, const Panel* b) { return a->sortingOrder < b->sortingOrder; });
    shown.insert(at, &panel);
}

void Panel::Unregister(Panel& panel) {
    auto& shown = ShownList();
    shown.erase(std::remove(shown.begin(), shown.end(), &panel), shown.end());
}

void DocumentComponent::LayoutShownPanels() {
    const float screenW = static_cast<float>(Render::Screen::width()),
                screenH = static_cast<float>(Render::Screen::height());
    for (Panel* panel : Panel::Shown()) {
        if (!panel->root) continue;
        // A screen of 192 dpi over a reference of 96 gives a scale of 2, so 1920 pixels are laid
        // out as 960 units. The floor keeps the divisions below away from zero.
        panel->scale = std::max(0.05f, Render::Screen::dpi() / panel->referenceDpi);
        panel->screenRect = {0, 0, screenW, screenH};
        ElementLayout::Run(*panel->root, {0, 0, screenW / panel->scale, screenH / panel->scale});
    }
}

// ---- the component ----

void DocumentComponent::OnEnable() {
    // Shared by all instances: the hook is added once and covers every shown panel, so a second
    // one would only repeat the layout.
    static bool hooked = false;
    if (!hooked) {
        hooked = true;
        FrameHooks::Add(
            FramePhase::LateUpdate, [] { LayoutShownPanels(); }, 100);
    }
    Build();
}

// The last chance to take panel_ off the shown list before its memory goes. Running Drop again
// after OnDisable or OnDestroy is harmless.
DocumentComponent::~DocumentComponent() { Drop(); }

void DocumentComponent::OnDisable() { Drop(); }

void DocumentComponent::Rebuild() {
    if (isActiveAndEnabled()) Build();
}

void DocumentComponent::OnDestroy() { Drop(); }

void DocumentComponent::SetReferenceDpi(float dpi) {
    if (!panelSettings) panelSettings = PanelSettings{};
    // The settings keep the number as given, while the panel falls back to 96 for zero or less;
    // Build applies the same fallback.
    panelSettings->referenceDpi = dpi;
    panel_.referenceDpi = dpi > 0 ? dpi : 96;
    if (panel_.root) LayoutShownPanels();
}

void DocumentComponent::Build() {
    // Dropping the old tree first lets Build serve as a rebuild; without a document the panel then
    // stays unregistered.
    Drop();
    if (!document) return;
    auto tree = document->Instantiate();
    root_ = std::make_shared<VisualElement>();
    root_->name = "panel-root";
    root_->AddStyleSheet(DefaultControlStyles());
    root_->Add(std::move(tree));
    const PanelSettings settings = panelSettings.value_or(PanelSettings{});
    panel_.name = settings.name;
    // Must be set before Register, which sorts by it.
    panel_.sortingOrder = settings.sortingOrder;
    panel_.referenceDpi = settings.referenceDpi > 0 ? settings.referenceDpi : 96;
    panel_.root = root_.get();
    root_->AttachPanel(&panel_);
    Panel::Register(panel_);
    // Gives the new elements their rectangles now instead of at the next LateUpdate.
    LayoutShownPanels();
}

void DocumentComponent::Drop() {
    Panel::Unregister(panel_);
    // Detaches the elements while the tree still exists; root_ is released last, after the panel's
    // own references to it are cleared.
    if (root_) root_->AttachPanel(nullptr);
    panel_.root = nullptr;
    panel_.focused.reset();
    panel_.pressed.reset();
    root_.reset();
}

// ---- default look ----

std::shared_ptr<const StyleSheet> DefaultControlStyles() {
    // Built on the first call and then shared by every panel root.
    static const std::shared_ptr<const StyleSheet> sheet = [] {
        auto s = std::make_shared<StyleSheet>();
        s->name = "default controls";
        auto all = [](auto& arr, auto v) {
            for (auto& x : arr) x = v;
        };
        const Color edge(0.45f, 0.45f, 0.45f, 1);
        {
            auto& r = s->Rule(ButtonElement::kClass);
            r.backgroundColor = Color(0.3f, 0.3f, 0.3f, 1);
            all(r.borderWidth, 1.0f);
            all(r.borderColor, edge);
            all(r.margin, 2.0f);
            all(r.padding, 2.0f);
        }
        for (const char* cls :
             {TextFieldElement::kClass, DropdownElement::kClass, SliderElement::kClass, ToggleElement::kClass}) {
            auto& r = s->Rule(cls);
            all(r.margin, 2.0f);
        }
        {
            auto& r = s->Rule(FoldoutElement::kTitleClass);
            r.padding[StyleRecord::Left] = 16;
            r.minHeight = Length(18);
        }
        s->Rule(FoldoutElement::kContentClass).padding[StyleRecord::Left] = 12;
        {
            auto& r = s->Rule(DropdownElement::kItemClass);
            all(r.padding, 2.0f);
        }
        return s;
    }();
    return sheet;
}

}  // namespace Engine::UI
