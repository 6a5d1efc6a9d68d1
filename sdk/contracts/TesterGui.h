#pragma once

#include "platform/core/Vector2.h"
#include "platform/runtime/TypeRegistry.h"
#include "platform/ui/Controls.h"
#include "sdk/contracts/TesterGuiElements.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The contract between the hidden tester overlay and the modules that add panels to it. Modules depend on
// this target only, never on the overlay. Everything here is used on the main thread.
namespace Vantorin::TesterGUI {

class IElementFactory;

// A module's panel: one section of the overlay. Made through its parameterless constructor when the
// overlay first opens; FillContent runs at every opening, each time with a fresh factory over a fresh
// section. Register the class as an implementation of ITesterGUIFoldout so the overlay finds it.
class ITesterGUIFoldout {
public:
    virtual ~ITesterGUIFoldout() = default;
    // The section's title, also its sort key.
    virtual std::string Name() const = 0;
    virtual void FillContent(IElementFactory& factory) = 0;
};

// Optional second contract of a panel: told when the overlay service makes it and when it goes.
class IStartOnTesterGUIServiceInitialize {
public:
    virtual ~IStartOnTesterGUIServiceInitialize() = default;
    virtual void OnInitialize() = 0;
    virtual void OnDeinitialize() = 0;
};

// Registration data of a panel class, inherited by derived classes: false leaves the panel out unless the
// configuration's visibility list enables it. Without it a panel is shown.
struct DefaultVisibilityAttribute : ::Engine::Attribute {
    explicit DefaultVisibilityAttribute(bool enabledByDefault) : enabledByDefault(enabledByDefault) {}
    bool enabledByDefault;
};

// A scene component exposing one tunable number to the overlay. The component itself supplies its scene
// object and name.
class ICustomParameter {
public:
    virtual ~ICustomParameter() = default;
    virtual std::string ParameterName() const = 0;
    virtual float Value() const = 0;
    virtual void SetValue(float value) = 0;
    // x the lowest, y the highest value.
    virtual ::Engine::Vector2 Range() const = 0;
};

// The builder a panel fills its section with. Get... operations only make the element; placing it is the
// caller's business (Add, or the Add... extensions). Child factories keep the factory that made them
// only while it lives.
class IElementFactory {
public:
    using Element = std::shared_ptr<::Engine::UI::VisualElement>;

    virtual ~IElementFactory() = default;

    // A collapsed sub-foldout titled name (not added anywhere) and a child factory filling it.
    virtual std::shared_ptr<IElementFactory> GetSubFactory(const std::string& name) = 0;
    virtual std::shared_ptr<IElementFactory> GetFactory(Element element) = 0;
    virtual std::shared_ptr<::Engine::UI::Label> GetLabel(const std::string& label) = 0;
    virtual std::shared_ptr<::Engine::UI::ButtonElement> GetButton(const std::string& label,
                                                                   std::function<void()> callback) = 0;
    // Set to defaultValue before it is wired, so making it calls nothing.
    virtual std::shared_ptr<::Engine::UI::ToggleElement> GetToggle(const std::string& label,
                                                                   std::function<void(bool)> callback,
                                                                   bool defaultValue) = 0;
    virtual std::shared_ptr<::Engine::UI::ToggleElement> GetToggle(const std::string& label, bool defaultValue,
                                                                   std::function<void(bool)> callback) = 0;
    // Kept in the preference store under prefKey: starts at the stored value; a change calls callback, then stores.
    virtual std::shared_ptr<::Engine::UI::ToggleElement> GetToggle(const std::string& label, const std::string& prefKey,
                                                                   std::function<void(bool)> callback,
                                                                   bool defaultValue) = 0;
    virtual std::shared_ptr<::Engine::UI::TextFieldElement> GetTextField(const std::string& textFieldLabel) = 0;
    virtual std::shared_ptr<::Engine::UI::TextFieldElement> GetTextField(
        const std::string& textFieldLabel, const std::string& initialValue,
        std::function<void(const std::string&)> onChanged) = 0;
    // Sliders show their value in round-trip form after the track.
    virtual std::shared_ptr<::Engine::UI::SliderElement> GetSlider(const std::string& label) = 0;
    virtual std::shared_ptr<::Engine::UI::SliderElement> GetSlider(const std::string& label, float lowValue,
                                                                   float highValue, float currentValue) = 0;
    // From min(defaultValue, 0) to max(defaultValue, 1).
    virtual std::shared_ptr<::Engine::UI::SliderElement> GetSlider(const std::string& label, float defaultValue,
                                                                   std::function<void(float)> callback) = 0;
    // Kept in the preference store under prefKey; 0 .. 1 widened to the value. A change stores, then calls back.
    virtual std::shared_ptr<::Engine::UI::SliderElement> GetSlider(const std::string& label, const std::string& prefKey,
                                                                   float defaultValue,
                                                                   std::function<void(float)> callback) = 0;
    virtual std::shared_ptr<::Engine::UI::SliderElement> GetSlider(const std::string& label, float lowValue,
                                                                   float highValue, float currentValue,
                                                                   std::function<void(float)> callback) = 0;
    // The callback is required.
    virtual std::shared_ptr<::Engine::UI::DropdownElement> GetDropdownField(
        const std::string& label, std::function<void(const std::string&)> callback,
        std::vector<std::string> choices) = 0;
    // The first choice when defaultValue is none of them.
    virtual std::shared_ptr<::Engine::UI::DropdownElement> GetDropdownField(
        const std::string& label, std::function<void(const std::string&)> callback, std::vector<std::string> choices,
        const std::string& defaultValue) = 0;
    virtual std::shared_ptr<::Engine::UI::DropdownElement> GetDropdownField(
        const std::string& label, std::function<void(const std::string&)> callback, std::vector<std::string> choices,
        int defaultValueIndex) = 0;
    virtual std::shared_ptr<::Engine::UI::FoldoutElement> GetSubFoldout(const std::string& name) = 0;
    // A collapsed sub-foldout with "Cancel" (collapses it) and "Confirm" (calls confirmed, stays open).
    virtual std::shared_ptr<::Engine::UI::FoldoutElement> GetConfirmation(const std::string& foldoutName,
                                                                          std::function<void()> confirmed) = 0;
    virtual Element GetCopiableValue(const std::string& label, const std::optional<std::string>& value) = 0;
    // A value box: the label dimmed, then the value or "no value"; "Copy" when copyable and there is a value.
    virtual Element GetValueLabel(const std::string& label, const std::optional<std::string>& value, bool copyable) = 0;
    virtual std::shared_ptr<Elements::IBoolStatusDisplay> GetBoolStatus(const std::string& name, bool value) = 0;
    virtual std::shared_ptr<Elements::IProgressBar> GetProgressBar(const std::string& name) = 0;
    // A horizontal row whose first child is a label with name (hidden while empty).
    virtual std::shared_ptr<IElementFactory> GetRow(const std::string& name) = 0;
    // Titled name + " (count)", or "Logs (count)" without a name.
    virtual std::shared_ptr<Foldouts::ILogFoldout> GetLogFoldout(const std::string& name) = 0;
    virtual Element GetRoundedBox() = 0;

    // The title of a foldout, button or toggle content; empty for other content, where writing does nothing.
    virtual std::string Text() const = 0;
    virtual void SetText(const std::string& text) = 0;
    virtual Element Content() const = 0;
    // The content is a foldout and it is expanded.
    virtual bool IsExpanded() const = 0;
    virtual void SetIsExpanded(bool expanded) = 0;
    // Expanded here and in every factory up the parent chain.
    virtual bool IsBranchExpanded() const = 0;
    // Called when the overlay hides.
    virtual const std::function<void()>& Destroyed() const = 0;
    virtual void SetDestroyed(std::function<void()> destroyed) = 0;
    // The factory that made this one, while it lives; none for a panel's own factory.
    virtual IElementFactory* ParentFactory() const = 0;
    virtual std::shared_ptr<::Engine::UI::FoldoutElement> Foldout() const = 0;
    virtual void Clear() = 0;
    virtual void Add(Element element) = 0;
    // A label in the panel's own section and "[panel name] message" on the engine console; only the
    // factory handed to FillContent has such a section.
    virtual void LogResult(const std::string& message) = 0;
};

// The foldouts a factory's branch hangs under (its content, then the contents up its parent chain), held
// weakly: a step kept by an element can ask whether the branch is open without keeping factories or
// elements alive.
class FoldoutBranch {
public:
    explicit FoldoutBranch(const IElementFactory& factory);
    // Every content is an expanded foldout that still exists.
    bool IsExpanded() const;

private:
    std::vector<std::weak_ptr<::Engine::UI::VisualElement>> contents_;
};

namespace ElementFactoryExtensions {
using Element = IElementFactory::Element;
using ::Engine::UI::VisualElement;

// toExecute at the content's next tick, then every intervalMs, while the toolkit runs the content's steps.
void ExecuteEvery(IElementFactory& factory, std::function<void()> toExecute, std::int64_t intervalMs);
// The same, skipped while onlyWhenExpanded is set and the factory's branch is not expanded.
void ExecuteEvery(IElementFactory& factory, std::function<void()> toExecute, std::int64_t intervalMs,
                  bool onlyWhenExpanded);
std::shared_ptr<::Engine::UI::Label> AddLabelTo(IElementFactory& factory, const std::string& text,
                                                VisualElement& target);
std::shared_ptr<Elements::IProgressBar> AddProgressBarTo(IElementFactory& factory, const std::string& text,
                                                         VisualElement& target);
std::shared_ptr<::Engine::UI::ButtonElement> AddButtonTo(IElementFactory& factory, const std::string& text,
                                                         std::function<void()> callback, VisualElement& target);
std::shared_ptr<Foldouts::ILogFoldout> AddLogFoldoutTo(IElementFactory& factory, const std::string& text,
                                                       VisualElement& target);
std::shared_ptr<IElementFactory> AddSubFactory(IElementFactory& factory, const std::string& name);
std::shared_ptr<::Engine::UI::Label> AddLabel(IElementFactory& factory, const std::string& label);
std::shared_ptr<::Engine::UI::ButtonElement> AddButton(IElementFactory& factory, const std::string& label,
                                                       std::function<void()> callback);
std::shared_ptr<::Engine::UI::ToggleElement> AddToggle(IElementFactory& factory, const std::string& label,
                                                       std::function<void(bool)> callback, bool defaultValue);
std::shared_ptr<::Engine::UI::ToggleElement> AddToggle(IElementFactory& factory, const std::string& label,
                                                       bool defaultValue, std::function<void(bool)> callback);
std::shared_ptr<::Engine::UI::TextFieldElement> AddTextField(IElementFactory& factory,
                                                             const std::string& textFieldLabel);
std::shared_ptr<::Engine::UI::TextFieldElement> AddTextField(IElementFactory& factory,
                                                             const std::string& textFieldLabel,
                                                             const std::string& initialValue,
                                                             std::function<void(const std::string&)> onChanged);
std::shared_ptr<::Engine::UI::SliderElement> AddSlider(IElementFactory& factory, const std::string& label);
std::shared_ptr<::Engine::UI::SliderElement> AddSlider(IElementFactory& factory, const std::string& label,
                                                       float defaultValue, std::function<void(float)> callback);
std::shared_ptr<::Engine::UI::SliderElement> AddSlider(IElementFactory& factory, const std::string& label,
                                                       float lowValue, float highValue, float defaultValue);
std::shared_ptr<::Engine::UI::SliderElement> AddSlider(IElementFactory& factory, const std::string& label,
                                                       float lowValue, float highValue, float defaultValue,
                                                       std::function<void(float)> callback);
std::shared_ptr<::Engine::UI::DropdownElement> AddDropdownField(IElementFactory& factory, const std::string& label,
                                                                std::function<void(const std::string&)> callback,
                                                                std::vector<std::string> choices);
std::shared_ptr<::Engine::UI::DropdownElement> AddDropdownField(IElementFactory& factory, const std::string& label,
                                                                std::function<void(const std::string&)> callback,
                                                                std::vector<std::string> choices,
                                                                const std::string& defaultValue);
std::shared_ptr<::Engine::UI::DropdownElement> AddDropdownField(IElementFactory& factory, const std::string& label,
                                                                std::function<void(const std::string&)> callback,
                                                                std::vector<std::string> choices,
                                                                int defaultValueIndex);
std::shared_ptr<::Engine::UI::FoldoutElement> AddSubFoldout(IElementFactory& factory, const std::string& name);
std::shared_ptr<::Engine::UI::FoldoutElement> AddConfirmation(IElementFactory& factory, const std::string& foldoutName,
                                                              std::function<void()> confirmed);
Element AddCopiableValue(IElementFactory& factory, const std::string& label, const std::optional<std::string>& value);
Element AddValueLabel(IElementFactory& factory, const std::string& label, const std::optional<std::string>& value,
                      bool copyable);
Element AddValueLabel(IElementFactory& factory, const std::string& label, const std::optional<std::string>& value);
std::shared_ptr<Elements::IBoolStatusDisplay> AddBoolStatus(IElementFactory& factory, const std::string& name,
                                                            bool value);
std::shared_ptr<Elements::IProgressBar> AddProgressBar(IElementFactory& factory, const std::string& name);
std::shared_ptr<Foldouts::ILogFoldout> AddLogFoldout(IElementFactory& factory, const std::string& name);
Element AddRoundedBox(IElementFactory& factory);
std::shared_ptr<IElementFactory> AddRow(IElementFactory& factory, const std::string& name);
std::shared_ptr<IElementFactory> AddRow(IElementFactory& factory);
}  // namespace ElementFactoryExtensions

// Registers the contract's types (unit "Vantorin.TesterGUI.Interface"); safe to call any number of times.
void RegisterTesterGuiInterfaceTypes();
inline constexpr const char* TesterGuiInterfaceAssemblyName = "Vantorin.TesterGUI.Interface";

}  // namespace Vantorin::TesterGUI
