/*
 * Turns screen points and typed text into calls on the elements of shown panels. PointerDown hit
 * tests a press and records it in one shared press state; PointerMove and PointerUp work from that
 * record, so they do nothing unless a press landed on a panel before. Keyboard focus is a second
 * shared state, set by Click and Focus and read by Type. Both hold elements weakly, so neither
 * keeps a removed element alive.
 */
#include "platform/ui/PanelInput.h"

#include "platform/ui/Controls.h"

#include <cmath>

namespace Engine::UI {

namespace {
struct PressState {
    bool onPanel = false;
    std::weak_ptr<VisualElement> hit;    // the element the press came down on
    std::weak_ptr<VisualElement> taken;  // the element that took it (drags go there)
    Vector2 last;
    float travelled = 0;
};
PressState& CurrentPress() {
    static PressState state;
    return state;
}
std::weak_ptr<VisualElement>& Focused() {
    static std::weak_ptr<VisualElement> focused;
    return focused;
}

// A click handler alone is enough, so an invisible element that reacts to clicks can still be hit.
bool DrawsSomething(VisualElement& e, const ResolvedStyle& s) {
    if (s.backgroundColor.a > 0 || s.backgroundImage || !e.pointerClicked.Empty()) return true;
    for (float w : s.borderWidth)
        if (w > 0) return true;
    // Text and controls draw themselves; a plain container is looked through.
    return typeid(e) != typeid(VisualElement);
}

// Depth first with the last child first, so a later sibling wins over an earlier one. A child
// outside its parent's rectangle can still be hit unless the parent hides overflow. An element
// without a parent is never returned, and PickingMode::Ignore leaves out the element itself but
// not its children.
VisualElement* Hit(VisualElement& e, const ResolvedStyle* parentStyle, const Vector2& p) {
    const ResolvedStyle s = e.ResolveWithParent(parentStyle);
    if (s.display == DisplayStyle::None) return nullptr;
    const bool inside = e.layout().Contains(p);
    if (s.overflowHidden && !inside) return nullptr;
    const auto& children = e.HierarchyChildren();
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if (auto* found = Hit(**it, &s, p)) return found;
    return inside && e.Parent() && e.pickingMode != PickingMode::Ignore && DrawsSomething(e, s) ? &e : nullptr;
}

// Shown panels from the top: the highest sorting order first.
template <class F>
VisualElement* FirstHit(const Vector2& screen, F&& onHit) {
    const auto& shown = Panel::Shown();
    for (auto it = shown.rbegin(); it != shown.rend(); ++it) {
        Panel& panel = **it;
        if (!panel.root) continue;
        if (auto* e = PanelInput::HitTest(panel, panel.ToPanel(screen))) {
            onHit(panel, *e);
            return e;
        }
    }
    return nullptr;
}

VisualElement* WantsKeyboard(VisualElement* e) {
    for (; e; e = e->Parent())
        if (e->TakesKeyboard()) return e;
    return nullptr;
}
}  // namespace

VisualElement* PanelInput::HitTest(Panel& panel, const Vector2& panelPoint) {
    return panel.root ? Hit(*panel.root, nullptr, panelPoint) : nullptr;
}

bool PanelInput::TakesPress(const Vector2& screen) {
    return FirstHit(screen, [](Panel&, VisualElement&) {}) != nullptr;
}

void PanelInput::PointerDown(const Vector2& screen) {
    auto& press = CurrentPress();
    // Cleared before the search, so a press beside every panel leaves nothing of the previous one
    // for PointerMove.
    press = {};
    FirstHit(screen, [&](Panel& panel, VisualElement& e) {
        press.onPanel = true;
        press.hit = e.weak_from_this();
        press.last = panel.ToPanel(screen);
        // A disabled element is passed over, yet an ancestor may still take the press.
        for (VisualElement* at = &e; at; at = at->Parent())
            if (at->enabledInHierarchy() && at->OnPointerDown(press.last)) {
                press.taken = at->weak_from_this();
                break;
            }
    });
    if (!press.onPanel) Focused().reset();  // a press beside every panel leaves the field
}

void PanelInput::PointerMove(const Vector2& screen) {
    auto& press = CurrentPress();
    auto hit = press.hit.lock();
    Panel* panel = hit ? hit->panel() : nullptr;  // the press's panel may have gone with its document
    if (!panel) return;
    const Vector2 at = panel->ToPanel(screen);
    const float dy = at.y - press.last.y;
    // Sums the steps rather than the distance from the start: 4 right and 4 back left make 8,
    // which is over the limit of 6 in PointerUp, so no click follows.
    press.travelled += std::fabs(at.x - press.last.x) + std::fabs(dy);
    press.last = at;
    if (auto taken = press.taken.lock()) return taken->OnPointerDrag(at);
    // A drag on anything else scrolls what lies beneath, following the pointer.
    for (VisualElement* e = hit.get(); e; e = e->Parent())
        if (e->OnScroll(-dy)) break;
}

void PanelInput::PointerUp(const Vector2& screen) {
    // Copied and cleared first, so a click handler runs with no press pending.
    auto press = CurrentPress();
    CurrentPress() = {};
    auto hit = press.hit.lock();
    Panel* panel = hit ? hit->panel() : nullptr;
    if (!panel || press.travelled > 6) return;
    if (HitTest(*panel, panel->ToPanel(screen)) != hit.get()) return;
    Click(*hit);
}

void PanelInput::Wheel(const Vector2& screen, float pixels) {
    FirstHit(screen, [&](Panel&, VisualElement& e) {
        for (VisualElement* at = &e; at; at = at->Parent())
            if (at->OnScroll(pixels)) break;
    });
}

void PanelInput::Type(std::string_view text) {
    auto focused = Focused().lock();
    if (!focused || !focused->isInShownPanel()) return;
    focused->OnText(text);
}

bool PanelInput::HasKeyboardFocus() {
    auto focused = Focused().lock();
    return focused && focused->isInShownPanel();
}

// Focus is settled before OnClick runs, so it changes even when no element takes the click and
// false is returned.
bool PanelInput::Click(VisualElement& element) {
    if (auto* field = WantsKeyboard(&element))
        Focus(*field);
    else
        Focused().reset();
    for (VisualElement* at = &element; at; at = at->Parent())
        if (at->OnClick()) return true;
    return false;
}

bool PanelInput::Press(VisualElement& element) {
    // Each ancestor is pressed at its own centre, and the shared press state stays untouched.
    for (VisualElement* at = &element; at; at = at->Parent())
        if (at->enabledInHierarchy() && at->OnPointerDown(at->layout().center())) return true;
    return false;
}

void PanelInput::Expand(FoldoutElement& foldout, bool expanded) { foldout.SetValue(expanded); }

bool PanelInput::Scroll(VisualElement& element, float pixels) {
    for (VisualElement* at = &element; at; at = at->Parent())
        if (at->OnScroll(pixels)) return true;
    return false;
}

void PanelInput::Focus(VisualElement& element) {
    Focused() = element.weak_from_this();
    if (auto* panel = element.panel()) panel->focused = Focused();
}

void PanelInput::ResetForTests() {
    CurrentPress() = {};
    Focused().reset();
}

}  // namespace Engine::UI
