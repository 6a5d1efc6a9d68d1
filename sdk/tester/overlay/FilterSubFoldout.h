#pragma once

#include "platform/ui/Controls.h"
#include "sdk/contracts/TesterGui.h"
#include "sdk/tester/overlay/ConsoleMessageFilter.h"
#include "sdk/tester/overlay/PrefsParam.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Vantorin::TesterGUI {

struct ConsoleLineHandlerConfiguration;

// A filter section of the console panel: an "Enabled" toggle and one toggle per option, each option's
// state kept in the preference store under the option's text followed by the section's name. The
// section is switched off whenever it is built; its choice is CurrentFilter. Build it with
// GetVisualElement while the factory it was made with lives; the section must be held by a shared_ptr,
// and its controls reach it only while it lives. Main thread.
class FilterSubFoldout : public Elements::IGetVisualElement, public std::enable_shared_from_this<FilterSubFoldout> {
public:
    explicit FilterSubFoldout(IElementFactory& factory) : factory(&factory) {}

    virtual std::vector<std::string> GetFilterOptions() = 0;
    virtual std::string Name() const = 0;
    std::shared_ptr<::Engine::UI::VisualElement> GetVisualElement() override;

    // The options switched on (and a custom text), while the section is enabled; empty otherwise.
    std::vector<std::string> CurrentFilter() const { return enabled ? currentFilter : std::vector<std::string>{}; }
    bool Enabled() const { return enabled; }
    const std::shared_ptr<::Engine::UI::ToggleElement>& EnableToggle() const { return enableToggle; }
    const std::vector<std::shared_ptr<::Engine::UI::ToggleElement>>& CreatedToggles() const { return createdToggles; }

    // Raised whenever the section's choice changes.
    std::function<void()> onChanged;

protected:
    virtual void OnEnableSwitched(bool state);
    virtual void OnOptionSwitched(std::size_t index, bool state);
    // Everything after the options; the base adds nothing.
    virtual void AfterBuilt() {}

    // Steps 1 and 2 of a switch of "Enabled": the flag, the options' activity, the options in the filter.
    void ApplyEnabled(bool state);
    void RaiseChanged() {
        if (onChanged) onChanged();
    }
    void AddUnlessPresent(const std::string& text);
    void RemoveIfPresent(const std::string& text);
    bool Contains(const std::string& text) const;

    IElementFactory* factory;  // only while the section is built
    std::shared_ptr<::Engine::UI::FoldoutElement> content;
    bool enabled = false;
    std::shared_ptr<::Engine::UI::ToggleElement> enableToggle;
    std::vector<std::shared_ptr<::Engine::UI::ToggleElement>> createdToggles;
    std::vector<std::string> options_;
    std::vector<std::shared_ptr<BoolParam>> optionParams_;
    std::vector<std::string> currentFilter;
    bool defaultFilterValue = true;
};

// The text-match section: the configured texts, plus a custom text kept under "Custom Filter".
class StringFilter : public FilterSubFoldout {
public:
    StringFilter(IElementFactory& factory, std::shared_ptr<ConsoleLineHandlerConfiguration> config, std::string label);

    std::vector<std::string> GetFilterOptions() override;
    std::string Name() const override { return "Preconfigured Filters"; }
    // A toggle for the text that does nothing.
    std::shared_ptr<::Engine::UI::ToggleElement> GetToggleFor(const std::string& item);

    const std::shared_ptr<::Engine::UI::TextFieldElement>& CustomField() const { return customField_; }
    const std::shared_ptr<::Engine::UI::ToggleElement>& UseCustomToggle() const { return useCustomToggle_; }

protected:
    void OnEnableSwitched(bool state) override;
    void AfterBuilt() override;

private:
    void OnUseCustomSwitched(bool state);
    void OnCustomEdited(const std::string& previous, const std::string& text);

    std::string label;
    std::shared_ptr<ConsoleLineHandlerConfiguration> config;
    std::shared_ptr<StringParam> customParam_;
    std::shared_ptr<::Engine::UI::TextFieldElement> customField_;
    std::shared_ptr<::Engine::UI::ToggleElement> useCustomToggle_;
};

// The colour section: one option per colour filter, with its colour beside it; an option's state is
// its filter's enabled flag.
class ColorSubFilter : public FilterSubFoldout {
public:
    ColorSubFilter(IElementFactory& factory, std::shared_ptr<ConsoleLineHandlerConfiguration> config);

    std::vector<std::string> GetFilterOptions() override;
    std::string Name() const override { return "Custom colors"; }

protected:
    void OnEnableSwitched(bool state) override;
    void OnOptionSwitched(std::size_t index, bool state) override;
    void AfterBuilt() override;

private:
    ColorFilterConfiguration* FilterFor(const std::string& option) const;

    std::shared_ptr<ConsoleLineHandlerConfiguration> config;
};

// A section named "Custom" without options.
class CustomStringSubFilter : public FilterSubFoldout {
public:
    CustomStringSubFilter(IElementFactory& factory, std::shared_ptr<ConsoleLineHandlerConfiguration> config);

    std::vector<std::string> GetFilterOptions() override { return {}; }
    std::string Name() const override { return "Custom"; }
    std::shared_ptr<::Engine::UI::VisualElement> GetVisualElement() override;

private:
    std::shared_ptr<ConsoleLineHandlerConfiguration> config;
};

}  // namespace Vantorin::TesterGUI
