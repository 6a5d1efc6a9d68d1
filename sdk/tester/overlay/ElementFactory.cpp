/*
 * Builds the overlay's controls and wraps elements in factories that panels use to fill their
 * sections. A factory holds one content element, and child factories keep a link to the one that
 * made them. The controls combine toolkit elements with style classes and change handlers; the
 * overloads that take a preference key also load and store the value. All factories share a weak
 * reference to the service and listen to its Hidden event, which runs a factory's destroyed_
 * callback while that factory still exists.
 */
#include "sdk/tester/overlay/ElementFactory.h"

#include "platform/core/Clipboard.h"
#include "platform/core/Debug.h"
#include "platform/runtime/Number.h"
#include "platform/ui/ElementScheduler.h"
#include "sdk/foundation/core/Core.h"
#include "sdk/tester/overlay/BoolStatusDisplay.h"
#include "sdk/tester/overlay/LogFoldout.h"
#include "sdk/tester/overlay/PrefsParam.h"
#include "sdk/tester/overlay/ProgressBar.h"
#include "sdk/tester/overlay/TesterGUIService.h"
#include "sdk/tester/overlay/UIStyles.h"

#include <algorithm>

namespace Vantorin::TesterGUI {

namespace UI = ::Engine::UI;
using Styles::UIStyles;

namespace {

// Shared by every factory; fetched when one needs it and forgotten at every hide.
std::weak_ptr<TesterGUIService>& SharedService() {
    // Held weakly so that the cache never keeps the service alive after its owners let go.
    static std::weak_ptr<TesterGUIService> service;
    return service;
}

// Asks Core only when the cached reference is empty or expired, and remembers the answer. The
// result can be null, which SubscribeToHidden checks.
std::shared_ptr<TesterGUIService> FetchService() {
    auto service = SharedService().lock();
    if (!service) {
        service = Core::GetService<TesterGUIService>();
        SharedService() = service;
    }
    return service;
}

std::shared_ptr<UI::VisualElement> RowElement() {
    auto row = std::make_shared<UI::VisualElement>();
    row->style.flexDirection = UI::FlexDirection::Row;
    return row;
}

void Show(UI::VisualElement& element, bool shown) {
    element.style.display = shown ? UI::DisplayStyle::Flex : UI::DisplayStyle::None;
}

// The value text follows every change; the label sits inside the slider, after its track.
std::shared_ptr<UI::SliderElement> SliderWithValueLabel(const std::string& label, float low, float high) {
    auto slider = std::make_shared<UI::SliderElement>(label, low, high);
    slider->AddToClassList(UIStyles::sliderClass);
    auto valueLabel = std::make_shared<UI::Label>(::Engine::Number::ToString(slider->value(), "R"));
    valueLabel->AddToClassList(UIStyles::sliderValueClass);
    slider->Add(valueLabel);
    // The slider owns this handler, and the label may be removed from it on its own. A weak
    // pointer lets the label go, after which the handler does nothing.
    std::weak_ptr<UI::Label> weakLabel = valueLabel;
    slider->valueChanged.Add([weakLabel](const UI::ValueChange<float>& change) {
        if (auto shown = weakLabel.lock()) shown->text = ::Engine::Number::ToString(change.newValue, "R");
    });
    return slider;
}

// Rewrites the value text from the slider's present value, without depending on a change
// notification. The label is recognised by its style class, so other labels inside the slider are
// left alone.
void Refresh(UI::SliderElement& slider) {
    for (const auto& child : slider.Children())
        if (auto* valueLabel = dynamic_cast<UI::Label*>(child.get());
            valueLabel && valueLabel->ClassListContains(UIStyles::sliderValueClass))
            valueLabel->text = ::Engine::Number::ToString(slider.value(), "R");
}

// ---- dropdown list restyling ----

void StyleBox(UI::StyleRecord& style) {
    for (auto& side : style.margin) side = 0;
    style.padding = {4.0f, 0.0f, 4.0f, 0.0f};
}

// Restyles the list a dropdown has just opened. The list is looked for outside the field, as the
// second child of the topmost ancestor. With any other number of children there, nothing is
// touched.
void RestyleOpenList(UI::DropdownElement& field) {
    UI::VisualElement& top = field.TopmostAncestor();
    if (top.childCount() != 2) return;
    auto& list = *top.Children()[1];
    if (auto* container = list.FindWithClass(UI::DropdownElement::kListContainerClass)) {
        container->style.padding[UI::StyleRecord::Top] = 0;
        container->style.padding[UI::StyleRecord::Bottom] = 0;
        container->style.backgroundColor = ::Engine::Color(0, 0.15f, 0.07f, 1);
    }
    const ::Engine::Color sideBorder(0.5f, 0.5f, 0.5f, 1), edgeBorder(0.5f, 0.5f, 0.5f, 0.5f);
    for (auto* item : list.FindAllWithClass(UI::DropdownElement::kItemClass)) {
        item->style.color = ::Engine::Color::white();
        StyleBox(item->style);
        for (auto& width : item->style.borderWidth) width = 1;
        // The first and third sides get a half-transparent grey and the other two a solid one, so
        // the borders between stacked items look lighter than those at their ends.
        item->style.borderColor = {edgeBorder, sideBorder, edgeBorder, sideBorder};
        if (auto* label = item->FindFirst<UI::Label>()) StyleBox(label->style);
        // Looked up per item, because an item may have no checkmark. Minimum and actual size are
        // both fixed at 14, so that it is not squeezed by the label.
        if (auto* check = item->FindWithClass(UI::DropdownElement::kCheckmarkClass)) {
            check->style.minWidth = check->style.minHeight = check->style.width = check->style.height = UI::Length(14);
            check->style.margin[UI::StyleRecord::Left] = 2;
            check->style.tint = ::Engine::Color::white();
        }
    }
}

}  // namespace

// ---- construction ----

ElementFactory::ElementFactory() : content_(std::make_shared<UI::VisualElement>()) { SubscribeToHidden(); }

// Delegates to the default constructor, which already subscribes to Hidden. Subscribing here as
// well would leave one registration that the destructor cannot remove, as only one token is kept.
ElementFactory::ElementFactory(std::string name) : ElementFactory() { labelText = std::move(name); }

// The parent is recorded only when it is an ElementFactory, since the life marker that tells
// whether it still exists belongs to that class. With another implementation, or null, the factory
// has no parent.
ElementFactory::ElementFactory(Element element, IElementFactory* parentFactory) : content_(std::move(element)) {
    if (auto* made = dynamic_cast<ElementFactory*>(parentFactory)) {
        parent = made;
        parentLife_ = made->life_;
    }
    SubscribeToHidden();
}

// Takes the handler off the Hidden event if the service is still there. When the service has gone
// first, there is nothing left to remove it from.
ElementFactory::~ElementFactory() {
    if (auto service = hiddenService_.lock()) service->Hidden().Remove(hiddenToken_);
}

// Registers for the service's Hidden event. Without a service the factory still works, but its
// destroyed_ callback will not be called by a hide.
void ElementFactory::SubscribeToHidden() {
    auto service = FetchService();
    if (!service) return;
    // The handler captures the callback's holder weakly and not the factory itself, so a hide that
    // arrives after the factory has gone finds nothing to call.
    std::weak_ptr<std::function<void()>> weakCallback = destroyed_;
    hiddenToken_ = service->Hidden().Add([weakCallback] {
        // Comes before the callback check, so the cached service is forgotten even when this
        // factory has no callback. The next factory then asks Core again.
        SharedService().reset();
        const auto callback = weakCallback.lock();
        if (!callback || !*callback) return;
        const auto call = *callback;  // the callback may replace itself or drop the factory
        call();
    });
    hiddenService_ = service;
}

// The content is a foldout that starts collapsed, with no parent factory. Making it the log target
// as well means LogResult adds its messages inside the section itself.
FoldoutFactory::FoldoutFactory(const ITesterGUIFoldout& source)
    : ElementFactory(std::make_shared<UI::FoldoutElement>(source.Name(), false), nullptr) {
    labelText = source.Name();
    content_->AddToClassList(UIStyles::toolbarFoldout);
    logTarget = content_;
}

// The label is the row's first child even when the name is empty, in which case it is merely
// hidden. GetOnOffToggle relies on this position to find it.
RowFactory::RowFactory(const std::string& name, IElementFactory* parentFactory)
    : ElementFactory(RowElement(), parentFactory), label(std::make_shared<UI::Label>(name)) {
    content_->AddToClassList(UIStyles::rowClass);
    Show(*label, !name.empty());
    content_->Add(label);
}

std::string RowFactory::Text() const { return label->text; }

// Changes visibility together with the text, so a row created without a name gains its label once
// it is given one, and loses it again on an empty text.
void RowFactory::SetText(const std::string& text) {
    label->text = text;
    Show(*label, !text.empty());
}

// ---- child factories ----

std::shared_ptr<IElementFactory> ElementFactory::GetSubFactory(const std::string& name) {
    // The new foldout is not added to this factory's content; the caller has to place it. Passing
    // this as parent gives the new factory its link upwards.
    return std::make_shared<ElementFactory>(GetSubFoldout(name), this);
}

std::shared_ptr<IElementFactory> ElementFactory::GetFactory(Element element) {
    return std::make_shared<ElementFactory>(std::move(element), this);
}

std::shared_ptr<IElementFactory> ElementFactory::GetRow(const std::string& name) {
    return std::make_shared<RowFactory>(name, this);
}

// ---- controls ----

std::shared_ptr<UI::Label> ElementFactory::GetLabel(const std::string& label) {
    return std::make_shared<UI::Label>(label);
}

std::shared_ptr<UI::ButtonElement> ElementFactory::GetButton(const std::string& label, std::function<void()> callback) {
    auto button = std::make_shared<UI::ButtonElement>(label);
    button->clicked.Add(std::move(callback));
    return button;
}

std::shared_ptr<UI::ToggleElement> ElementFactory::GetToggle(const std::string& label,
                                                             std::function<void(bool)> callback, bool defaultValue) {
    auto toggle = std::make_shared<UI::ToggleElement>(label);
    toggle->AddToClassList(UIStyles::toggleClass);
    // Set before the callback is attached, so creating the toggle does not report the starting
    // value as a change.
    toggle->SetValue(defaultValue);
    if (callback)
        toggle->valueChanged.Add(
            [callback = std::move(callback)](const UI::ValueChange<bool>& change) { callback(change.newValue); });
    return toggle;
}

std::shared_ptr<UI::ToggleElement> ElementFactory::GetToggle(const std::string& label, bool defaultValue,
                                                             std::function<void(bool)> callback) {
    return GetToggle(label, std::move(callback), defaultValue);
}

// A toggle backed by a stored preference: a stored value takes the place of defaultValue as the
// start state. The handler shares ownership of the preference object, which so lives as long as
// the subscription.
std::shared_ptr<UI::ToggleElement> ElementFactory::GetToggle(const std::string& label, const std::string& prefKey,
                                                             std::function<void(bool)> callback, bool defaultValue) {
    auto param = std::make_shared<BoolParam>(prefKey, defaultValue);
    auto toggle = GetToggle(label, std::move(callback), param->Value());
    toggle->valueChanged.Add([param](const UI::ValueChange<bool>& change) { param->SetValue(change.newValue); });
    toggle->SetValue(param->Value());
    return toggle;
}

std::shared_ptr<UI::TextFieldElement> ElementFactory::GetTextField(const std::string& textFieldLabel) {
    return GetTextField(textFieldLabel, std::string(), nullptr);
}

std::shared_ptr<UI::TextFieldElement> ElementFactory::GetTextField(const std::string& textFieldLabel,
                                                                   const std::string& initialValue,
                                                                   std::function<void(const std::string&)> onChanged) {
    auto field = std::make_shared<UI::TextFieldElement>(textFieldLabel);
    // Neither the notification nor the handler, which is attached afterwards, can report the
    // initial text as an edit.
    field->SetValueWithoutNotify(initialValue);
    if (onChanged)
        field->valueChanged.Add([onChanged = std::move(onChanged)](const UI::ValueChange<std::string>& change) {
            onChanged(change.newValue);
        });
    return field;
}

std::shared_ptr<UI::SliderElement> ElementFactory::GetSlider(const std::string& label) {
    return SliderWithValueLabel(label, 0, 1);
}

// The basic slider starts out as 0 to 1, so the real range is set before the value. Refresh then
// brings the text in line even if setting the value raised no change, as when it equals the one
// already held.
std::shared_ptr<UI::SliderElement> ElementFactory::GetSlider(const std::string& label, float lowValue, float highValue,
                                                             float currentValue) {
    auto slider = GetSlider(label);
    slider->SetRange(lowValue, highValue);
    slider->SetValue(currentValue);
    Refresh(*slider);
    return slider;
}

// Widens the usual 0 to 1 just enough to hold the default: 3 gives 0 to 3, -2 gives -2 to 1, and
// 0.5 stays at 0 to 1.
std::shared_ptr<UI::SliderElement> ElementFactory::GetSlider(const std::string& label, float defaultValue,
                                                             std::function<void(float)> callback) {
    return GetSlider(label, std::min(defaultValue, 0.0f), std::max(defaultValue, 1.0f), defaultValue,
                     std::move(callback));
}

std::shared_ptr<UI::SliderElement> ElementFactory::GetSlider(const std::string& label, const std::string& prefKey,
                                                             float defaultValue, std::function<void(float)> callback) {
    auto param = std::make_shared<FloatParam>(prefKey, defaultValue);
    const float value = param->Value();
    // The range is built around the stored value and not the default: with 2.5 stored and a
    // default of 0.5, the slider runs from 0 to 2.5.
    auto slider = GetSlider(label, std::min(value, 0.0f), std::max(value, 1.0f), value);
    slider->valueChanged.Add([param, callback = std::move(callback)](const UI::ValueChange<float>& change) {
        // Stored before the callback runs, so a callback that reads the same preference finds the
        // new value.
        param->SetValue(change.newValue);
        if (callback) callback(change.newValue);
    });
    return slider;
}

std::shared_ptr<UI::SliderElement> ElementFactory::GetSlider(const std::string& label, float lowValue, float highValue,
                                                             float currentValue, std::function<void(float)> callback) {
    // The value is in place before the callback is attached, so building the slider does not call
    // it.
    auto slider = GetSlider(label, lowValue, highValue, currentValue);
    if (callback)
        slider->valueChanged.Add(
            [callback = std::move(callback)](const UI::ValueChange<float>& change) { callback(change.newValue); });
    return slider;
}

std::shared_ptr<UI::DropdownElement> ElementFactory::GetDropdownField(const std::string& label,
                                                                      std::function<void(const std::string&)> callback,
                                                                      std::vector<std::string> choices) {
    return GetDropdownField(label, std::move(callback), std::move(choices), 0);
}

std::shared_ptr<UI::DropdownElement> ElementFactory::GetDropdownField(const std::string& label,
                                                                      std::function<void(const std::string&)> callback,
                                                                      std::vector<std::string> choices,
                                                                      const std::string& defaultValue) {
    // The index has to be worked out before choices is moved into the next call. With choices a,
    // b, c, the default c gives 2; an unknown default gives 0, and of equal entries the first
    // counts.
    const auto found = std::find(choices.begin(), choices.end(), defaultValue);
    const int index = found == choices.end() ? 0 : static_cast<int>(found - choices.begin());
    return GetDropdownField(label, std::move(callback), std::move(choices), index);
}

std::shared_ptr<UI::DropdownElement> ElementFactory::GetDropdownField(const std::string& label,
                                                                      std::function<void(const std::string&)> callback,
                                                                      std::vector<std::string> choices,
                                                                      int defaultValueIndex) {
    auto field = std::make_shared<UI::DropdownElement>(label, std::move(choices), defaultValueIndex);
    field->AddToClassList(UIStyles::dropdownFieldClass);
    field->valueChanged.Add([callback = std::move(callback)](const UI::ValueChange<std::string>& change) {
        // Checked at each call, so an empty callback is allowed and the field then simply changes
        // its value.
        if (callback) callback(change.newValue);
    });
    // The toolkit opens the list after this press: restyle it at the next tick.
    std::weak_ptr<UI::DropdownElement> weakField = field;
    // The field owns this handler, so capturing it strongly would make it keep itself alive. It is
    // locked again at the tick because it may be gone by then.
    field->pointerPressed.Add([weakField] {
        const auto pressed = weakField.lock();
        if (!pressed) return;
        pressed->schedule().NextTick([weakField] {
            if (auto open = weakField.lock()) RestyleOpenList(*open);
        });
    });
    return field;
}

std::shared_ptr<UI::FoldoutElement> ElementFactory::GetSubFoldout(const std::string& name) {
    auto foldout = std::make_shared<UI::FoldoutElement>(name, false);
    foldout->AddToClassList(UIStyles::subFoldout);
    return foldout;
}

// A collapsed foldout with two buttons, so the action takes an expansion and a second click.
// Cancel only collapses it; Confirm runs the action and leaves the foldout open.
std::shared_ptr<UI::FoldoutElement> ElementFactory::GetConfirmation(const std::string& foldoutName,
                                                                    std::function<void()> confirmed) {
    auto foldout = GetSubFoldout(foldoutName);
    // The foldout owns the button and the button owns its handler: a strong capture would close
    // that circle and none of them would be freed.
    std::weak_ptr<UI::FoldoutElement> weakFoldout = foldout;
    auto cancel = GetButton("Cancel", [weakFoldout] {
        if (auto open = weakFoldout.lock()) open->SetValue(false);
    });
    cancel->AddToClassList(UIStyles::cancelButton);
    auto confirm = GetButton("Confirm", std::move(confirmed));
    confirm->AddToClassList(UIStyles::confirmButton);
    foldout->Add(cancel);
    foldout->Add(confirm);
    return foldout;
}

IElementFactory::Element ElementFactory::GetCopiableValue(const std::string& label,
                                                          const std::optional<std::string>& value) {
    return GetValueLabel(label, value, true);
}

// A box with the dimmed name in a header row and the value below. A missing and an empty value are
// treated alike: both show "no value" and get no Copy button, even when copyable is true.
IElementFactory::Element ElementFactory::GetValueLabel(const std::string& label,
                                                       const std::optional<std::string>& value, bool copyable) {
    auto box = std::make_shared<UI::VisualElement>();
    box->AddToClassList(UIStyles::valueBoxClass);
    auto header = RowElement();
    auto name = GetLabel(label);
    name->AddToClassList(UIStyles::dimText);
    header->Add(name);
    box->Add(header);
    if (!value || value->empty()) {
        box->Add(GetValueLabel("no value"));
        return box;
    }
    box->Add(GetLabel(*value));
    if (copyable) {
        // The handler keeps its own copy of the text, so Copy gives the value as it was when the
        // box was built.
        auto copy = GetButton("Copy", [text = *value] { ::Engine::Clipboard::SetText(text); });
        copy->AddToClassList(UIStyles::valueCopyClass);
        header->Add(copy);
    }
    return box;
}

std::shared_ptr<UI::Label> ElementFactory::GetValueLabel(const std::string& name) {
    auto label = GetLabel(name);
    label->AddToClassList(UIStyles::valueDescriptionClass);
    return label;
}

std::shared_ptr<Elements::IBoolStatusDisplay> ElementFactory::GetBoolStatus(const std::string& name, bool value) {
    auto status = std::make_shared<Elements::BoolStatusDisplay>(name);
    status->SetValue(value);
    return status;
}

std::shared_ptr<Elements::IProgressBar> ElementFactory::GetProgressBar(const std::string& name) {
    return Elements::ProgressBar::Create(*this, name);
}

std::shared_ptr<Foldouts::ILogFoldout> ElementFactory::GetLogFoldout(const std::string& name) {
    return std::make_shared<Foldouts::LogFoldout>(*this, name, false);
}

IElementFactory::Element ElementFactory::GetRoundedBox() {
    auto box = std::make_shared<UI::VisualElement>();
    box->AddToClassList(UIStyles::roundedBox);
    return box;
}

// Returns only the row's element. The row factory made here is dropped at the end and takes its
// Hidden subscription with it, while the element lives on through the returned pointer.
IElementFactory::Element ElementFactory::GetOnOffToggle(const std::string& parameterName, bool defaultValue,
                                                        std::function<void()> onAction,
                                                        std::function<void()> offAction) {
    auto row = GetRow(parameterName);
    auto spacer = std::make_shared<UI::VisualElement>();
    // The empty element takes up the free width and so pushes the two buttons to the far end of
    // the row.
    spacer->style.flexGrow = 1;
    row->Add(spacer);
    // Each button calls its action, then shows its state; the start state calls neither.
    struct Parts {
        // The handlers own Parts and the buttons own the handlers, so strong pointers to the
        // buttons here would form a cycle.
        std::weak_ptr<UI::Label> label;
        std::weak_ptr<UI::ButtonElement> on, off;
        std::string name;
        void ShowState(bool state) const {
            // For a parameter named Sound the label reads "Sound : True" or "Sound : False". The
            // button of the present state is fully opaque and the other is dimmed to 0.4.
            if (auto shown = label.lock()) shown->text = name + " : " + (state ? "True" : "False");
            if (auto button = on.lock()) button->style.opacity = state ? 1.0f : 0.4f;
            if (auto button = off.lock()) button->style.opacity = state ? 0.4f : 1.0f;
        }
    };
    // Created before the buttons because their handlers capture it. The pointers to the label and
    // buttons are filled in below, and must be before ShowState is called.
    auto parts = std::make_shared<Parts>();
    parts->name = parameterName;
    auto on = GetButton("On", [parts, onAction = std::move(onAction)] {
        if (onAction) onAction();
        parts->ShowState(true);
    });
    on->AddToClassList(UIStyles::onClass);
    auto off = GetButton("Off", [parts, offAction = std::move(offAction)] {
        if (offAction) offAction();
        parts->ShowState(false);
    });
    off->AddToClassList(UIStyles::offClass);
    row->Add(on);
    row->Add(off);
    // The cast is unchecked and depends on RowFactory adding its label before anything else.
    // Another first child would be treated as a label wrongly.
    parts->label = std::static_pointer_cast<UI::Label>(row->Content()->Children().front());
    parts->on = on;
    parts->off = off;
    parts->ShowState(defaultValue);
    return row->Content();
}

IElementFactory::Element ElementFactory::AddOnOffToggle(const std::string& parameterName, bool defaultValue,
                                                        std::function<void()> onAction,
                                                        std::function<void()> offAction) {
    auto row = GetOnOffToggle(parameterName, defaultValue, std::move(onAction), std::move(offAction));
    Add(row);
    return row;
}

// ---- content ----

std::string ElementFactory::Text() const {
    // The text lives in a different member for each kind of element, so the type decides where it
    // is read. Content that is no foldout, button or toggle gives an empty string.
    if (auto* foldout = dynamic_cast<const UI::FoldoutElement*>(content_.get())) return foldout->text();
    if (auto* button = dynamic_cast<const UI::ButtonElement*>(content_.get())) return button->text;
    if (auto* toggle = dynamic_cast<const UI::ToggleElement*>(content_.get())) return toggle->label;
    return {};
}

// The counterpart of Text, with the same three kinds of element. For other content the call has no
// effect.
void ElementFactory::SetText(const std::string& text) {
    if (auto* foldout = dynamic_cast<UI::FoldoutElement*>(content_.get()))
        foldout->SetText(text);
    else if (auto* button = dynamic_cast<UI::ButtonElement*>(content_.get()))
        button->text = text;
    else if (auto* toggle = dynamic_cast<UI::ToggleElement*>(content_.get()))
        toggle->label = text;
}

// False as well when the content is not a foldout, so it cannot tell a plain element from a
// collapsed section.
bool ElementFactory::IsExpanded() const {
    const auto foldout = Foldout();
    return foldout && foldout->value();
}

void ElementFactory::SetIsExpanded(bool expanded) {
    if (const auto foldout = Foldout()) foldout->SetValue(expanded);
}

bool ElementFactory::IsBranchExpanded() const { return FoldoutBranch(*this).IsExpanded(); }

// The parent is a raw pointer that may outlive its target, so the life marker is checked first.
// Once the parent factory is destroyed this returns null, even if its element is still on screen.
IElementFactory* ElementFactory::ParentFactory() const { return parentLife_.expired() ? nullptr : parent; }

std::shared_ptr<UI::FoldoutElement> ElementFactory::Foldout() const {
    return std::dynamic_pointer_cast<UI::FoldoutElement>(content_);
}

void ElementFactory::Clear() { content_->Clear(); }

void ElementFactory::Add(Element element) { content_->Add(std::move(element)); }

// The message appears on screen only if a log target is set, but it goes to the engine's log in
// either case, with the factory's label text in brackets before it.
void ElementFactory::LogResult(const std::string& message) {
    if (logTarget) logTarget->Add(GetLabel(message));
    ::Engine::Debug::Log("[" + labelText + "] " + message);
}

}  // namespace Vantorin::TesterGUI
