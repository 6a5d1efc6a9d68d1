/*
 * Tells the component registry how UI components are filled from scene data, pairing each type
 * name with a function that lists its fields. Field binds a data name straight to a member, while
 * Custom runs a reader of its own, used for setters and for resources loaded by name. These
 * readers change the component only when ReadValue succeeds, so a value that can't be read leaves
 * the earlier state in place. RegisterSceneTypes is the entry point that runs all the
 * registrations.
 */
#include "platform/ui/SceneTypes.h"

#include "platform/scene/ComponentRegistry.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Button.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/DocumentComponent.h"
#include "platform/ui/GraphicRaycaster.h"
#include "platform/ui/Image.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/PointerPressEvents.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollPanel.h"
#include "platform/ui/Text.h"
#include "platform/render/Sprite.h"

#include <string>

namespace Engine::UI {
namespace {

// Reads a vector and passes it to a setter given as a member pointer, for values whose members are
// private. T is deduced from both the target and the setter, so the setter must be declared in the
// target's own class, not in a base.
template <class T>
void SetVector2(T& target, void (T::*set)(const Vector2&), const SceneValue& value, FieldReader& reader) {
    Vector2 v;
    if (SceneFields::ReadValue(value, v, reader)) (target.*set)(v);
}

// Shared by the controls that have SetInteractable. The initial true never reaches the control by
// itself, because the setter is called only after a successful read.
template <class S>
void Interactable(S& s, const SceneValue& value, FieldReader& reader) {
    bool on = true;
    if (SceneFields::ReadValue(value, on, reader)) s.SetInteractable(on);
}

}  // namespace

namespace {
// Every field of a text component; the font by its built-in resource name ("LegacyRuntime.ttf").
template <class T, class F>
void TextFields(F& f) {
    // Binds the fields shared by the four text components, so T must have a member under each of
    // these names. A field added here has to exist in all four, or the template won't compile for
    // the one that lacks it.
    f.Field("color", &T::color)
        .Field("raycastTarget", &T::raycastTarget)
        .Field("text", &T::text)
        .Field("fontSize", &T::fontSize)
        .Field("alignment", &T::alignment)
        .Field("enableAutoSizing", &T::enableAutoSizing)
        .Field("fontSizeMin", &T::fontSizeMin)
        .Field("fontSizeMax", &T::fontSizeMax)
        .Custom("font",
                [](T& t, const SceneValue& v, FieldReader& r) {
                    std::string name;
                    if (!SceneFields::ReadValue(v, name, r)) return;
                    // An empty name clears the font, while a failed read has already returned and
                    // keeps it. Whatever LoadResource returns replaces the old font.
                    t.font = name.empty() ? nullptr : ::Engine::Text::Font::LoadResource(name);
                })
        .Field("fontStyle", &T::fontStyle)
        .Field("margin", &T::margin)
        .Field("lineSpacing", &T::lineSpacing)
        .Field("characterSpacing", &T::characterSpacing)
        .Field("wordSpacing", &T::wordSpacing)
        .Field("paragraphSpacing", &T::paragraphSpacing)
        .Field("spriteAsset", &T::spriteAsset)
        .Field("styleSheet", &T::styleSheet);
    // The condition is tested at compile time, so the line is dropped for a T that doesn't derive
    // from Graphic. The 3D text types bind this field in their own registrations instead.
    if constexpr (std::is_base_of_v<Graphic, T>) f.Field("raycastPadding", &T::raycastPadding);
}
}  // namespace

namespace {
// A shown layout document: the document and its panel settings by resource name.
void RegisterDocumentSceneType() {
    ComponentRegistry::Register<DocumentComponent>("DocumentComponent", [](auto& f) {
        f.Custom("document", [](DocumentComponent& d, const SceneValue& v, FieldReader& r) {
             std::string name;
             // An empty name removes the document, which is different from a failed read, where
             // the document stays as it was.
             if (SceneFields::ReadValue(v, name, r)) d.document = name.empty() ? nullptr : LayoutDocument::Load(name);
         }).Custom("panelSettings", [](DocumentComponent& d, const SceneValue& v, FieldReader& r) {
            std::string name;
            // The settings are an optional value, so an empty name becomes nullopt here where the
            // document gets a null pointer.
            if (SceneFields::ReadValue(v, name, r))
                d.panelSettings = name.empty() ? std::nullopt : PanelSettings::Load(name);
        });
    });
}
}  // namespace

void RegisterSceneTypes() {
    ComponentRegistry::Register<Button>("Button", [](auto& f) {
        f.Custom("interactable", &Interactable<Button>).Field("targetGraphic", &Button::targetGraphic);
    });
    ComponentRegistry::Register<Toggle>("Toggle", [](auto& f) {
        f.Custom("interactable", &Interactable<Toggle>)
            .Field("targetGraphic", &Toggle::targetGraphic)
            .Custom("isOn",
                    [](Toggle& t, const SceneValue& v, FieldReader& r) {
                        bool on = false;
                        // The quiet setter is used so that restoring the state from data is not
                        // announced as a switch by the user.
                        if (SceneFields::ReadValue(v, on, r)) t.SetIsOnWithoutNotify(on);
                    })
            .Field("onSwitchedOn", &Toggle::onSwitchedOn)
            .Field("onSwitchedOff", &Toggle::onSwitchedOff);
    });
    // Only these four fields are read from data; the slider's value and range are not among them.
    ComponentRegistry::Register<Slider>("Slider", [](auto& f) {
        f.Custom("interactable", &Interactable<Slider>)
            .Field("targetGraphic", &Slider::targetGraphic)
            .Field("fillRect", &Slider::fillRect)
            .Field("handleRect", &Slider::handleRect);
    });
    // This type derives from Transform, so it is registered through RegisterTransform rather than
    // as an ordinary component. Its layout values are private, which is why each one goes through
    // a setter.
    ComponentRegistry::RegisterTransform<RectTransform>("RectTransform", [](auto& f) {
        f.Custom("anchorMin", [](RectTransform& t, const SceneValue& v,
                                 FieldReader& r) { SetVector2(t, &RectTransform::SetAnchorMin, v, r); })
            .Custom("anchorMax", [](RectTransform& t, const SceneValue& v,
                                    FieldReader& r) { SetVector2(t, &RectTransform::SetAnchorMax, v, r); })
            .Custom("pivot", [](RectTransform& t, const SceneValue& v,
                                FieldReader& r) { SetVector2(t, &RectTransform::SetPivot, v, r); })
            .Custom("sizeDelta", [](RectTransform& t, const SceneValue& v,
                                    FieldReader& r) { SetVector2(t, &RectTransform::SetSizeDelta, v, r); })
            .Custom("anchoredPosition", [](RectTransform& t, const SceneValue& v, FieldReader& r) {
                Vector3 p;
                // Two numbers set x and y and keep the depth: [10, 20] on (0, 0, 5) gives (10, 20,
                // 5). Other values are read as three numbers and replace all of them, so [10, 20,
                // 3] gives (10, 20, 3).
                if (v.IsArray() && v.AsArray().size() == 2) {
                    Vector2 p2;
                    if (SceneFields::ReadValue(v, p2, r)) t.SetAnchoredPosition(p2);
                } else if (SceneFields::ReadValue(v, p, r)) {
                    t.SetAnchoredPosition3D(p);
                }
            });
    });
    ComponentRegistry::RegisterEnum<CanvasScaleRule>("CanvasScaleRule",
                                                     {{"MatchWidth", CanvasScaleRule::MatchWidth},
                                                      {"MatchHeight", CanvasScaleRule::MatchHeight},
                                                      {"Blend", CanvasScaleRule::Blend},
                                                      {"FitReference", CanvasScaleRule::FitReference}});
    ComponentRegistry::Register<Canvas>("Canvas", [](auto& f) {
        // These are plain members written directly, so no setter runs when they are read.
        f.Field("referenceSize", &Canvas::referenceSize)
            .Field("scaleRule", &Canvas::scaleRule)
            .Field("heightWeight", &Canvas::heightWeight)
            .Field("sortingOrder", &Canvas::sortingOrder);
    });
    ComponentRegistry::Register<CanvasGroup>("CanvasGroup", [](auto& f) {
        f.Custom("alpha", [](CanvasGroup& g, const SceneValue& v, FieldReader& r) {
            // The local value is only a place to read into; a failed read doesn't reset the group
            // to 1.
            float a = 1.0f;
            if (SceneFields::ReadValue(v, a, r)) g.SetAlpha(a);
        });
    });
    // It has no fields to read, so the type name is all that is registered.
    ComponentRegistry::Register<GraphicRaycaster>("GraphicRaycaster");
    ComponentRegistry::Register<ScrollPanel>("ScrollPanel", [](auto& f) { f.Field("content", &ScrollPanel::content); });
    ComponentRegistry::Register<PointerPressEvents>("PointerPressEvents", [](auto& f) {
        // The calls to run are themselves data, so a scene can wire a held control without code.
        f.Field("pressed", &PointerPressEvents::pressed).Field("released", &PointerPressEvents::released);
    });
    // Three rows of three positions; the middle row carries no prefix, so "Left" is the middle
    // line at the left, not the top left corner.
    ComponentRegistry::RegisterEnum<TextAlignment>("TextAlignment", {{"TopLeft", TextAlignment::TopLeft},
                                                                     {"Top", TextAlignment::Top},
                                                                     {"TopRight", TextAlignment::TopRight},
                                                                     {"Left", TextAlignment::Left},
                                                                     {"Center", TextAlignment::Center},
                                                                     {"Right", TextAlignment::Right},
                                                                     {"BottomLeft", TextAlignment::BottomLeft},
                                                                     {"Bottom", TextAlignment::Bottom},
                                                                     {"BottomRight", TextAlignment::BottomRight}});
    ComponentRegistry::Register<Image>("Image", [](auto& f) {
        f.Field("color", &Image::color)
            .Field("raycastTarget", &Image::raycastTarget)
            .Custom("fillAmount",
                    [](Image& i, const SceneValue& v, FieldReader& r) {
                        float a = 1.0f;
                        // The fill goes through its setter, unlike the colour and raycastTarget,
                        // which are bound directly.
                        if (SceneFields::ReadValue(v, a, r)) i.SetFillAmount(a);
                    })
            .Custom("sprite", [](Image& i, const SceneValue& v, FieldReader& r) {
                std::string name;
                // An empty name takes the sprite away; any other name is loaded while the field is
                // being read.
                if (SceneFields::ReadValue(v, name, r)) i.sprite = name.empty() ? nullptr : Render::Sprite::Load(name);
            });
    });
    ComponentRegistry::Register<RawImage>("RawImage", [](auto& f) {
        // The texture is not a data field, so code has to supply it; until then the component
        // shows as a plain rectangle of its colour.
        f.Field("color", &RawImage::color).Field("raycastTarget", &RawImage::raycastTarget);
    });
    ComponentRegistry::RegisterEnum<FontStyles>("FontStyles", {{"Normal", FontStyles::Normal},
                                                               {"Bold", FontStyles::Bold},
                                                               {"Italic", FontStyles::Italic},
                                                               {"Underline", FontStyles::Underline},
                                                               {"LowerCase", FontStyles::LowerCase},
                                                               {"UpperCase", FontStyles::UpperCase},
                                                               {"SmallCaps", FontStyles::SmallCaps},
                                                               {"Strikethrough", FontStyles::Strikethrough}});
    // Registered as a struct, not a component: it is a value inside another component's data, and
    // only its name is read.
    ComponentRegistry::RegisterStruct<TextSpriteAsset>("TextSpriteAsset",
                                                       [](auto& f) { f.Field("name", &TextSpriteAsset::name); });
    ComponentRegistry::RegisterStruct<TextStyleSheet>("TextStyleSheet",
                                                      [](auto& f) { f.Field("name", &TextStyleSheet::name); });
    // T appears in no parameter of TextFields, so it has to be named at each call, while the type
    // of f is deduced.
    ComponentRegistry::Register<Text>("Text", [](auto& f) { TextFields<Text>(f); });
    ComponentRegistry::Register<RightToLeftText>("RightToLeftText", [](auto& f) { TextFields<RightToLeftText>(f); });
    ComponentRegistry::Register<Text3D>("Text3D", [](auto& f) {
        TextFields<Text3D>(f);
        // Added after the shared fields, because TextFields binds the padding only for types
        // derived from Graphic.
        f.Field("raycastPadding", &Text3D::raycastPadding);
    });
    ComponentRegistry::Register<RightToLeftText3D>("RightToLeftText3D", [](auto& f) {
        TextFields<RightToLeftText3D>(f);
        f.Field("raycastPadding", &RightToLeftText3D::raycastPadding);
    });
    RegisterDocumentSceneType();
}

}  // namespace Engine::UI
