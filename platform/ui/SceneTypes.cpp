#include "platform/ui/SceneTypes.h"

#include "platform/scene/ComponentRegistry.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Button.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/GraphicRaycaster.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace Engine::UI {
namespace {

template <class T>
void SetVector2(T& target, void (T::*set)(const Vector2&), const SceneValue& value, FieldReader& reader) {
    Vector2 v;
    if (SceneFields::ReadValue(value, v, reader)) (target.*set)(v);
}

template <class S>
void Interactable(S& s, const SceneValue& value, FieldReader& reader) {
    bool on = true;
    if (SceneFields::ReadValue(value, on, reader)) s.SetInteractable(on);
}

}  // namespace

void RegisterSceneTypes() {
    ComponentRegistry::Register<Button>("Button", [](auto& f) { f.Custom("interactable", &Interactable<Button>).Field("targetGraphic", &Button::targetGraphic); });
    ComponentRegistry::Register<Toggle>("Toggle", [](auto& f) {
        f.Custom("interactable", &Interactable<Toggle>).Field("targetGraphic", &Toggle::targetGraphic).Custom("isOn", [](Toggle& t, const SceneValue& v, FieldReader& r) {
            bool on = false;
            if (SceneFields::ReadValue(v, on, r)) t.SetIsOnWithoutNotify(on);
        });
    });
    ComponentRegistry::Register<Slider>("Slider", [](auto& f) { f.Custom("interactable", &Interactable<Slider>).Field("targetGraphic", &Slider::targetGraphic); });
    ComponentRegistry::RegisterTransform<RectTransform>("RectTransform", [](auto& f) {
        f.Custom("anchorMin", [](RectTransform& t, const SceneValue& v, FieldReader& r) { SetVector2(t, &RectTransform::SetAnchorMin, v, r); })
            .Custom("anchorMax", [](RectTransform& t, const SceneValue& v, FieldReader& r) { SetVector2(t, &RectTransform::SetAnchorMax, v, r); })
            .Custom("pivot", [](RectTransform& t, const SceneValue& v, FieldReader& r) { SetVector2(t, &RectTransform::SetPivot, v, r); })
            .Custom("sizeDelta", [](RectTransform& t, const SceneValue& v, FieldReader& r) { SetVector2(t, &RectTransform::SetSizeDelta, v, r); })
            .Custom("anchoredPosition", [](RectTransform& t, const SceneValue& v, FieldReader& r) {
                Vector3 p;
                if (v.IsArray() && v.AsArray().size() == 2) {
                    Vector2 p2;
                    if (SceneFields::ReadValue(v, p2, r)) t.SetAnchoredPosition(p2);
                } else if (SceneFields::ReadValue(v, p, r)) {
                    t.SetAnchoredPosition3D(p);
                }
            });
    });
    ComponentRegistry::Register<Canvas>("Canvas");
    ComponentRegistry::Register<CanvasGroup>("CanvasGroup", [](auto& f) {
        f.Custom("alpha", [](CanvasGroup& g, const SceneValue& v, FieldReader& r) {
            float a = 1.0f;
            if (SceneFields::ReadValue(v, a, r)) g.SetAlpha(a);
        });
    });
    ComponentRegistry::Register<GraphicRaycaster>("GraphicRaycaster");
    ComponentRegistry::RegisterEnum<TextAlignment>(
        "TextAlignment", {{"TopLeft", TextAlignment::TopLeft}, {"Top", TextAlignment::Top}, {"TopRight", TextAlignment::TopRight},
                          {"Left", TextAlignment::Left}, {"Center", TextAlignment::Center}, {"Right", TextAlignment::Right},
                          {"BottomLeft", TextAlignment::BottomLeft}, {"Bottom", TextAlignment::Bottom},
                          {"BottomRight", TextAlignment::BottomRight}});
    ComponentRegistry::Register<Image>("Image", [](auto& f) {
        f.Field("color", &Image::color).Field("raycastTarget", &Image::raycastTarget).Custom("fillAmount", [](Image& i, const SceneValue& v, FieldReader& r) {
            float a = 1.0f;
            if (SceneFields::ReadValue(v, a, r)) i.SetFillAmount(a);
        });
    });
    ComponentRegistry::Register<Text>("Text", [](auto& f) {
        f.Field("color", &Text::color)
            .Field("raycastTarget", &Text::raycastTarget)
            .Field("text", &Text::text)
            .Field("fontSize", &Text::fontSize)
            .Field("alignment", &Text::alignment);
    });
}

}  // namespace Engine::UI
