/*
 * Flattens a panel's element tree into a list of draw commands in painting order, back to front.
 * BuildDrawList starts a Painter at the root, and Paint resolves each element's style, emits its
 * box, then its control parts, then its children, handing style and opacity down. Positions stay
 * in panel pixels until a command is emitted, when ToScreen converts them. Element boxes are read
 * from layout() as they stand, so layout has to be up to date before the list is built.
 */
#include "platform/ui/PanelDrawList.h"

#include "platform/render/Texture2D.h"
#include "platform/ui/Controls.h"
#include "platform/ui/ElementLayout.h"
#include "platform/ui/ScrollView.h"

#include <algorithm>

namespace Engine::UI {

namespace {
// Lives for one BuildDrawList call and borrows the panel and the output list. The focused element
// is held by a shared pointer so that it cannot be destroyed during the walk.
struct Painter {
    const Panel& panel;
    std::vector<DrawCommand>& out;
    std::shared_ptr<VisualElement> focused;

    // With a panel at (100, 50) and scale 2, the box (10, 20, 30, 40) becomes (120, 90, 60, 80).
    Rect ToScreen(const Rect& r) const {
        return {panel.screenRect.x + r.x * panel.scale, panel.screenRect.y + r.y * panel.scale, r.width * panel.scale,
                r.height * panel.scale};
    }
    void Fill(const Rect& r, Color c, float opacity) {
        c.a *= opacity;
        // Invisible and empty boxes produce no command, so callers can pass zero-width borders or
        // insets that went negative without testing them first.
        if (c.a <= 0 || r.width <= 0 || r.height <= 0) return;
        out.push_back({DrawCommand::Kind::Fill, ToScreen(r), c, {}, 0, false, false, false, {}});
    }
    void Text(const Rect& r, const std::string& text, const ResolvedStyle& s, float opacity, bool centred = false,
              std::optional<Color> colour = std::nullopt) {
        if (text.empty()) return;
        Color c = colour.value_or(s.color);
        c.a *= opacity;
        if (c.a <= 0) return;
        out.push_back(
            {DrawCommand::Kind::Text, ToScreen(r), c, text, s.fontSize * panel.scale, s.bold, s.italic, centred, {}});
    }

    void Picture(const Rect& r, const ResolvedStyle& s, float opacity) {
        // A style may still refer to a texture that has since been destroyed, so a null test alone
        // is not enough.
        if (!s.backgroundImage || s.backgroundImage->isDestroyed()) return;
        Color c = s.tint;
        c.a *= opacity;
        if (c.a <= 0 || r.width <= 0 || r.height <= 0) return;
        out.push_back({DrawCommand::Kind::Image, ToScreen(r), c, {}, 0, false, false, false, s.backgroundImage});
    }

    // Background, picture and borders are emitted in that order, each covering the last. The side
    // strips run the full height and come after top and bottom, so their colours win in the
    // corners.
    void Box(const VisualElement& e, const ResolvedStyle& s, float opacity) {
        const Rect& b = e.layout();
        Fill(b, s.backgroundColor, opacity);
        Picture(b, s, opacity);
        const auto& w = s.borderWidth;
        Fill({b.x, b.y, b.width, w[StyleRecord::Top]}, s.borderColor[StyleRecord::Top], opacity);
        Fill({b.x, b.yMax() - w[StyleRecord::Bottom], b.width, w[StyleRecord::Bottom]},
             s.borderColor[StyleRecord::Bottom], opacity);
        Fill({b.x, b.y, w[StyleRecord::Left], b.height}, s.borderColor[StyleRecord::Left], opacity);
        Fill({b.xMax() - w[StyleRecord::Right], b.y, w[StyleRecord::Right], b.height},
             s.borderColor[StyleRecord::Right], opacity);
    }

    static Rect Content(const VisualElement& e, const ResolvedStyle& s) {
        const Rect& b = e.layout();
        const float l = s.borderWidth[StyleRecord::Left] + s.padding[StyleRecord::Left];
        const float t = s.borderWidth[StyleRecord::Top] + s.padding[StyleRecord::Top];
        const float r = s.borderWidth[StyleRecord::Right] + s.padding[StyleRecord::Right];
        const float bt = s.borderWidth[StyleRecord::Bottom] + s.padding[StyleRecord::Bottom];
        // Borders and padding wider than the element give an empty content box instead of a
        // negative size.
        return {b.x + l, b.y + t, std::max(0.0f, b.width - l - r), std::max(0.0f, b.height - t - bt)};
    }

    // The label part of a value control: its box, and the rest after it.
    static Rect LabelPart(const std::string& label, const ResolvedStyle& s, Rect& content) {
        // Takes the label's share off the left of content, which the caller then uses for the
        // field itself. The share is at most 40%: with a content width of 200, a text measuring 50
        // gets 56, while one measuring 100 is held to 80 and leaves 120.
        if (label.empty()) return {};
        const float w = std::min(content.width * 0.4f, ElementLayout::MeasureText(label, s.fontSize, 1e9f).x + 6);
        Rect part{content.x, content.y, w, content.height};
        content.x += w;
        content.width = std::max(0.0f, content.width - w);
        return part;
    }

    // The first matching cast decides, so a class derived from Label is drawn as a Label. Elements
    // that match no type get past the casts to the class name checks at the end.
    void Control(VisualElement& e, const ResolvedStyle& s, float opacity) {
        Rect content = Content(e, s);
        const Color field(0.12f, 0.12f, 0.12f, 1), edge(0.45f, 0.45f, 0.45f, 1), accent(0.3f, 0.6f, 0.95f, 1);
        if (auto* label = dynamic_cast<Label*>(&e)) return Text(content, label->text, s, opacity);
        if (auto* button = dynamic_cast<ButtonElement*>(&e)) return Text(content, button->text, s, opacity, true);
        if (auto* toggle = dynamic_cast<ToggleElement*>(&e)) {
            const float size = std::min(16.0f, content.height);
            // Centres the box vertically: a content height of 20 gives a 16 pixel box starting 2
            // pixels down. The fills are nested, so the 1 pixel inset leaves a frame and the 4
            // pixel inset leaves an 8 pixel mark.
            const Rect box{content.x, content.y + (content.height - size) / 2, size, size};
            Fill(box, edge, opacity);
            Fill({box.x + 1, box.y + 1, box.width - 2, box.height - 2}, field, opacity);
            if (toggle->value()) Fill({box.x + 4, box.y + 4, box.width - 8, box.height - 8}, accent * s.tint, opacity);
            return Text({box.xMax() + 6, content.y, std::max(0.0f, content.xMax() - box.xMax() - 6), content.height},
                        toggle->label, s, opacity);
        }
        if (auto* text = dynamic_cast<TextFieldElement*>(&e)) {
            Text(LabelPart(text->label, s, content), text->label, s, opacity);
            const bool hasFocus = focused.get() == &e;
            Fill(content, hasFocus ? accent : edge, opacity);
            Fill({content.x + 1, content.y + 1, content.width - 2, content.height - 2}, field, opacity);
            const Rect inner{content.x + 4, content.y, std::max(0.0f, content.width - 8), content.height};
            Text(inner, text->value(), s, opacity);
            if (hasFocus) {
                // The caret follows the measured text but stops at the inner width, so a long
                // value does not push it out of the field.
                const float caret =
                    std::min(inner.width, ElementLayout::MeasureText(text->value(), s.fontSize, 1e9f).x + 1);
                Fill({inner.x + caret, content.y + 3, 1, std::max(0.0f, content.height - 6)}, s.color, opacity);
            }
            return;
        }
        if (auto* slider = dynamic_cast<SliderElement*>(&e)) {
            Text(LabelPart(slider->label, s, content), slider->label, s, opacity);
            // The horizontal extent comes from the slider itself, replacing what LabelPart left,
            // so the drawn track matches the one the control reports.
            const Rect track = slider->TrackRect();
            content.x = track.x;
            content.width = track.width;
            const float range = slider->highValue() - slider->lowValue();
            // Guards the division when low and high are equal. For 0 to 10 and a value of 2.5, t
            // is 0.25.
            const float t = range > 0 ? (slider->value() - slider->lowValue()) / range : 0.0f;
            const float mid = content.y + content.height / 2;
            Fill({content.x, mid - 2, content.width, 4}, edge, opacity);
            Fill({content.x, mid - 2, content.width * t, 4}, accent, opacity);
            // The knob travels the width less its own 10 pixels, so it stays on the track: with a
            // width of 100 it starts at 22.5 for t = 0.25 and at 90 for t = 1.
            Fill({content.x + (content.width - 10) * t, mid - 7, 10, 14}, Color(0.85f, 0.85f, 0.85f, 1), opacity);
            return;
        }
        if (auto* dropdown = dynamic_cast<DropdownElement*>(&e)) {
            Text(LabelPart(dropdown->label, s, content), dropdown->label, s, opacity);
            Fill(content, edge, opacity);
            Fill({content.x + 1, content.y + 1, content.width - 2, content.height - 2}, field, opacity);
            Text({content.x + 4, content.y, std::max(0.0f, content.width - 20), content.height}, dropdown->value(), s,
                 opacity);
            Text({content.xMax() - 14, content.y, 12, content.height}, "v", s, opacity);
            return;
        }
        if (e.ClassListContains(FoldoutElement::kTitleClass)) {
            // The title shows the state of the foldout that is its direct parent; with any other
            // parent, or none, it shows "+".
            auto* foldout = dynamic_cast<FoldoutElement*>(e.Parent());
            const Rect& b = e.layout();
            Text({b.x + 2, b.y, 14, b.height}, foldout && foldout->value() ? "-" : "+", s, opacity);
            return;
        }
        if (e.ClassListContains(DropdownElement::kCheckmarkClass))
            Fill(e.layout(), s.tint * Color(0.9f, 0.9f, 0.9f, 1), opacity);
    }

    void Paint(VisualElement& e, const ResolvedStyle* parentStyle, float parentOpacity) {
        const ResolvedStyle s = e.ResolveWithParent(parentStyle);
        // Returning here skips the children too, so a hidden element hides its whole subtree.
        if (s.display == DisplayStyle::None) return;
        const float opacity = parentOpacity * std::clamp(s.opacity, 0.0f, 1.0f);
        if (opacity <= 0) return;
        // The factor is also passed to the children, so they look grey even when they are enabled
        // themselves: a disabled element with opacity 0.8 draws, and starts its children, at 0.4.
        const float dim = e.enabledSelf() ? 1.0f : 0.5f;  // greyed out
        Box(e, s, opacity * dim);
        Control(e, s, opacity * dim);
        // Pushed after the element's own box and content, so only its children are clipped. The
        // pop below tests the same condition, and nothing may return in between or the clips would
        // no longer pair up.
        if (s.overflowHidden)
            out.push_back({DrawCommand::Kind::PushClip, ToScreen(e.layout()), {}, {}, 0, false, false, false, {}});
        for (const auto& child : e.HierarchyChildren()) Paint(*child, &s, opacity * dim);
        if (s.overflowHidden) out.push_back({DrawCommand::Kind::PopClip, {}, {}, {}, 0, false, false, false, {}});
    }
};
}  // namespace

// Appends to out without clearing it, so several panels can share one list. A panel without a root
// adds nothing.
void BuildDrawList(const Panel& panel, std::vector<DrawCommand>& out) {
    if (!panel.root) return;
    Painter painter{panel, out, panel.focused.lock()};
    painter.Paint(*panel.root, nullptr, 1.0f);
}

}  // namespace Engine::UI
