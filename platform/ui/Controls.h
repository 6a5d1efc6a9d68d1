#pragma once

// The retained-mode toolkit's controls. Each is a VisualElement with parts of its own; a value control
// raises `valueChanged` with the previous and the new value when its value changes through SetValue or
// the player, and stays quiet for SetValueWithoutNotify. Class names are the toolkit's, for style sheets.

#include "platform/core/Event.h"
#include "platform/ui/VisualElement.h"

#include <string>
#include <vector>

namespace Engine::UI {

template <class T>
struct ValueChange {
    T previousValue;
    T newValue;
};

// A control holding one value of type T, with an optional label drawn before it.
template <class T>
class ValueElement : public VisualElement {
public:
    std::string label;
    Event<const ValueChange<T>&> valueChanged;

    const T& value() const { return value_; }
    void SetValue(T v) {
        v = Coerce(std::move(v));
        if (v == value_) return;
        ValueChange<T> change{value_, v};
        value_ = std::move(v);
        OnValueSet();
        valueChanged.Raise(change);
    }
    void SetValueWithoutNotify(T v) {
        value_ = Coerce(std::move(v));
        OnValueSet();
    }

protected:
    virtual T Coerce(T v) const { return v; }
    virtual void OnValueSet() {}
    T value_{};
};

// A button; `clicked` is raised for a click released on it.
class ButtonElement : public VisualElement {
public:
    static constexpr const char* kClass = "button";
    ButtonElement();
    explicit ButtonElement(std::string title);
    std::string text;
    Event<> clicked;
    bool OnClick() override;
    Vector2 MeasureContent(float maxWidth, const ResolvedStyle& resolved) override;
};

class ToggleElement : public ValueElement<bool> {
public:
    static constexpr const char* kClass = "toggle";
    static constexpr const char* kCheckmarkClass = "toggle__checkmark";
    ToggleElement();
    explicit ToggleElement(std::string labelText);
    bool OnClick() override;
    Vector2 MeasureContent(float maxWidth, const ResolvedStyle& resolved) override;
};

// One line of text; a click gives it the keyboard, typed text goes in at its end ("\b" deletes the last
// character). maxLength < 0: no limit.
class TextFieldElement : public ValueElement<std::string> {
public:
    static constexpr const char* kClass = "text-field";
    TextFieldElement();
    explicit TextFieldElement(std::string labelText);
    int maxLength = -1;
    bool OnClick() override { return true; }
    bool TakesKeyboard() const override { return true; }
    void OnText(std::string_view typed) override;
    Vector2 MeasureContent(float maxWidth, const ResolvedStyle& resolved) override;

protected:
    std::string Coerce(std::string v) const override;
};

// A horizontal slider over [lowValue, highValue]; values outside are clamped. Its children (a value label,
// say) lie inside it after the track.
class SliderElement : public ValueElement<float> {
public:
    static constexpr const char* kClass = "slider";
    SliderElement();
    SliderElement(std::string labelText, float low, float high);
    float lowValue() const { return low_; }
    float highValue() const { return high_; }
    // Keeps the value inside the new range (notifying when that moves it).
    void SetRange(float low, float high);
    // The track, in panel pixels: the part of the box after the label (the window draws it there).
    Rect TrackRect() const;
    bool OnPointerDown(const Vector2& at) override;
    void OnPointerDrag(const Vector2& at) override;
    Vector2 MeasureContent(float maxWidth, const ResolvedStyle& resolved) override;

protected:
    float Coerce(float v) const override;

private:
    float low_ = 0, high_ = 10;
};

// A field showing one of its choices. A press opens its list beside the document's tree, as the panel
// root's last child; choosing an item sets `index` and raises the change of the value text.
class DropdownElement : public ValueElement<std::string> {
public:
    static constexpr const char* kClass = "dropdown";
    static constexpr const char* kListClass = "dropdown-list";
    static constexpr const char* kListContainerClass = "dropdown-list__container";
    static constexpr const char* kItemClass = "dropdown-list__item";
    static constexpr const char* kCheckmarkClass = "dropdown-list__checkmark";

    DropdownElement();
    DropdownElement(std::string labelText, std::vector<std::string> choices, int index);

    std::vector<std::string> choices;
    // Raised when a press comes down on the field, before its list opens.
    Event<> pointerPressed;

    int index() const;
    void SetIndex(int i);
    bool isOpen() const { return !list_.expired(); }
    // Opens the list (closes it when open); the injection path and a press use it.
    void Open();
    void Close();
    // Chooses an item of the open list, as a click on it does.
    void Choose(int i);
    bool OnPointerDown(const Vector2& at) override;
    Vector2 MeasureContent(float maxWidth, const ResolvedStyle& resolved) override;

private:
    std::weak_ptr<VisualElement> list_;
};

// A collapsible section: a title bar (the title, then any extra children added to titleBar()) and a
// content container that is shown while expanded (the value).
class FoldoutElement : public ValueElement<bool> {
public:
    static constexpr const char* kClass = "foldout";
    static constexpr const char* kTitleClass = "foldout__title";
    static constexpr const char* kContentClass = "foldout__content";
    FoldoutElement();
    explicit FoldoutElement(std::string title, bool expanded = true);

    std::string text() const;
    void SetText(std::string title);
    VisualElement& titleBar() { return *titleBar_; }
    Label& titleLabel() { return *title_; }
    VisualElement& contentContainer() override { return *content_; }

protected:
    void OnValueSet() override;

private:
    std::shared_ptr<VisualElement> titleBar_;
    std::shared_ptr<Label> title_;
    std::shared_ptr<VisualElement> content_;
};

}  // namespace Engine::UI
