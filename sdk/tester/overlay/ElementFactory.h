#pragma once

#include "platform/core/Event.h"
#include "sdk/contracts/TesterGui.h"

#include <functional>
#include <memory>
#include <string>

namespace Vantorin::TesterGUI {

class TesterGUIService;

// The overlay's builder of panel content: toolkit controls in the overlay's style classes, child factories,
// log lists, bars and status boxes. A factory owns its content until the content is placed; it keeps the
// factory that made it only while that one lives, so factories may be made and dropped in any order, on
// the stack or shared. Every factory raises Destroyed when the overlay service hides (one made while no
// service is registered never does). Handlers the factory wires into elements hold nothing but weak
// references, so elements never keep factories alive. Main thread.
class ElementFactory : public IElementFactory {
public:
    ElementFactory();
    explicit ElementFactory(std::string name);
    ElementFactory(Element element, IElementFactory* parentFactory);
    ~ElementFactory() override;
    ElementFactory(const ElementFactory&) = delete;
    ElementFactory& operator=(const ElementFactory&) = delete;

    std::shared_ptr<IElementFactory> GetSubFactory(const std::string& name) override;
    std::shared_ptr<IElementFactory> GetFactory(Element element) override;
    std::shared_ptr<::Engine::UI::Label> GetLabel(const std::string& label) override;
    std::shared_ptr<::Engine::UI::ButtonElement> GetButton(const std::string& label,
                                                           std::function<void()> callback) override;
    std::shared_ptr<::Engine::UI::ToggleElement> GetToggle(const std::string& label, std::function<void(bool)> callback,
                                                           bool defaultValue) override;
    std::shared_ptr<::Engine::UI::ToggleElement> GetToggle(const std::string& label, bool defaultValue,
                                                           std::function<void(bool)> callback) override;
    std::shared_ptr<::Engine::UI::ToggleElement> GetToggle(const std::string& label, const std::string& prefKey,
                                                           std::function<void(bool)> callback,
                                                           bool defaultValue) override;
    std::shared_ptr<::Engine::UI::TextFieldElement> GetTextField(const std::string& textFieldLabel) override;
    std::shared_ptr<::Engine::UI::TextFieldElement> GetTextField(
        const std::string& textFieldLabel, const std::string& initialValue,
        std::function<void(const std::string&)> onChanged) override;
    std::shared_ptr<::Engine::UI::SliderElement> GetSlider(const std::string& label) override;
    std::shared_ptr<::Engine::UI::SliderElement> GetSlider(const std::string& label, float lowValue, float highValue,
                                                           float currentValue) override;
    std::shared_ptr<::Engine::UI::SliderElement> GetSlider(const std::string& label, float defaultValue,
                                                           std::function<void(float)> callback) override;
    std::shared_ptr<::Engine::UI::SliderElement> GetSlider(const std::string& label, const std::string& prefKey,
                                                           float defaultValue,
                                                           std::function<void(float)> callback) override;
    std::shared_ptr<::Engine::UI::SliderElement> GetSlider(const std::string& label, float lowValue, float highValue,
                                                           float currentValue,
                                                           std::function<void(float)> callback) override;
    std::shared_ptr<::Engine::UI::DropdownElement> GetDropdownField(const std::string& label,
                                                                    std::function<void(const std::string&)> callback,
                                                                    std::vector<std::string> choices) override;
    std::shared_ptr<::Engine::UI::DropdownElement> GetDropdownField(const std::string& label,
                                                                    std::function<void(const std::string&)> callback,
                                                                    std::vector<std::string> choices,
                                                                    const std::string& defaultValue) override;
    std::shared_ptr<::Engine::UI::DropdownElement> GetDropdownField(const std::string& label,
                                                                    std::function<void(const std::string&)> callback,
                                                                    std::vector<std::string> choices,
                                                                    int defaultValueIndex) override;
    std::shared_ptr<::Engine::UI::FoldoutElement> GetSubFoldout(const std::string& name) override;
    std::shared_ptr<::Engine::UI::FoldoutElement> GetConfirmation(const std::string& foldoutName,
                                                                  std::function<void()> confirmed) override;
    Element GetCopiableValue(const std::string& label, const std::optional<std::string>& value) override;
    Element GetValueLabel(const std::string& label, const std::optional<std::string>& value, bool copyable) override;
    std::shared_ptr<Elements::IBoolStatusDisplay> GetBoolStatus(const std::string& name, bool value) override;
    std::shared_ptr<Elements::IProgressBar> GetProgressBar(const std::string& name) override;
    std::shared_ptr<IElementFactory> GetRow(const std::string& name) override;
    std::shared_ptr<Foldouts::ILogFoldout> GetLogFoldout(const std::string& name) override;
    Element GetRoundedBox() override;

    std::string Text() const override;
    void SetText(const std::string& text) override;
    Element Content() const override { return content_; }
    bool IsExpanded() const override;
    void SetIsExpanded(bool expanded) override;
    bool IsBranchExpanded() const override;
    const std::function<void()>& Destroyed() const override { return *destroyed_; }
    void SetDestroyed(std::function<void()> callback) override { *destroyed_ = std::move(callback); }
    IElementFactory* ParentFactory() const override;
    std::shared_ptr<::Engine::UI::FoldoutElement> Foldout() const override;
    void Clear() override;
    void Add(Element element) override;
    void LogResult(const std::string& message) override;

    // ---- beyond the contract ----
    // A row "name : True|False" with "On" and "Off" buttons; the start state calls neither action.
    Element GetOnOffToggle(const std::string& parameterName, bool defaultValue, std::function<void()> onAction,
                           std::function<void()> offAction);
    Element AddOnOffToggle(const std::string& parameterName, bool defaultValue, std::function<void()> onAction,
                           std::function<void()> offAction);
    // A label in the value-description style.
    std::shared_ptr<::Engine::UI::Label> GetValueLabel(const std::string& name);
    // Appends the other factory's content.
    void Add(IElementFactory& other) { Add(other.Content()); }
    operator Element() const { return content_; }  // NOLINT: a factory stands for its content

protected:
    std::string labelText;
    Element logTarget;
    Element content_;

private:
    void SubscribeToHidden();

    IElementFactory* parent = nullptr;
    std::weak_ptr<const int> parentLife_;
    std::shared_ptr<const int> life_ = std::make_shared<const int>(0);
    // Shared with the service's hide handler, which must not reach the factory itself.
    std::shared_ptr<std::function<void()>> destroyed_ = std::make_shared<std::function<void()>>();
    std::weak_ptr<TesterGUIService> hiddenService_;
    ::Engine::EventToken hiddenToken_ = 0;
};

// The factory of a panel's own section: a collapsed foldout titled with the panel's name, where
// LogResult writes.
class FoldoutFactory : public ElementFactory {
public:
    explicit FoldoutFactory(const ITesterGUIFoldout& source);
};

// A horizontal row whose first child is its label; Text reads and writes the label, hidden while empty.
class RowFactory : public ElementFactory {
public:
    RowFactory(const std::string& name, IElementFactory* parent);
    std::string Text() const override;
    void SetText(const std::string& text) override;

private:
    std::shared_ptr<::Engine::UI::Label> label;
};

}  // namespace Vantorin::TesterGUI
