/*
 * Builds the filter sections of the console panel and keeps each one's list of chosen texts.
 * GetVisualElement creates the controls, seeds currentFilter from the stored option states, then
 * hands over to AfterBuilt, where a section adds its own controls. From then on a click runs
 * OnEnableSwitched or OnOptionSwitched, which bring currentFilter up to date and end with
 * RaiseChanged. options_, createdToggles and optionParams_ run in parallel, so one index addresses
 * the same option in all three. Control callbacks hold the section through a weak_ptr and do
 * nothing once it is gone.
 */
#include "sdk/tester/overlay/FilterSubFoldout.h"

#include "platform/core/Debug.h"
#include "sdk/foundation/logging/Log.h"
#include "sdk/tester/overlay/OutputPanel.h"

#include <algorithm>

namespace Vantorin::TesterGUI {

namespace UI = ::Engine::UI;
using namespace ElementFactoryExtensions;

// ---- the base section ----

std::shared_ptr<UI::VisualElement> FilterSubFoldout::GetVisualElement() {
    content = factory->GetSubFoldout(Name());
    options_ = GetFilterOptions();
    std::weak_ptr<FilterSubFoldout> weak = weak_from_this();

    enableToggle = factory->GetToggle("Enabled", false, [weak](bool state) {
        if (auto self = weak.lock()) self->OnEnableSwitched(state);
    });
    content->Add(enableToggle);
    content->Add(factory->GetLabel("Filters:"));

    // Emptied first so that building the section a second time does not append a second set of
    // entries to lists that are addressed by index.
    createdToggles.clear();
    optionParams_.clear();
    currentFilter.clear();
    for (std::size_t i = 0; i < options_.size(); ++i) {
        // The key joins text and section name without a separator: option "Net" in "Custom colors"
        // is stored under "NetCustom colors". Renaming a section or an option therefore starts a
        // new stored state.
        auto param = std::make_shared<BoolParam>(options_[i] + Name(), defaultFilterValue);
        auto toggle = factory->GetToggle(options_[i], param->Value(), [weak, i](bool state) {
            if (auto self = weak.lock()) self->OnOptionSwitched(i, state);
        });
        // Inactive from the start because the "Enabled" toggle is created off; ApplyEnabled makes
        // the options clickable later.
        toggle->SetEnabled(false);
        content->Add(toggle);
        createdToggles.push_back(toggle);
        optionParams_.push_back(param);
        // Options stored as on enter the list already now, although CurrentFilter returns nothing
        // until the section is enabled.
        if (param->Value()) currentFilter.push_back(options_[i]);
    }
    // Runs last because the overrides rely on content, options_, enableToggle and createdToggles
    // being filled.
    AfterBuilt();
    return content;
}

// Rebuilds the options' part of currentFilter from the toggles, whatever the new state is. With A
// on and B off, the list holds A and lacks B both after enabling and after disabling; it is the
// enabled flag that makes CurrentFilter return an empty list. The choice thus survives switching
// the section off and on again.
void FilterSubFoldout::ApplyEnabled(bool state) {
    enabled = state;
    for (const auto& toggle : createdToggles) toggle->SetEnabled(state);
    for (std::size_t i = 0; i < createdToggles.size(); ++i) {
        if (createdToggles[i]->value())
            AddUnlessPresent(options_[i]);
        else
            RemoveIfPresent(options_[i]);
    }
}

// Raises the change once, after the flag and all options are settled, so a listener that reads
// CurrentFilter sees the final state.
void FilterSubFoldout::OnEnableSwitched(bool state) {
    ApplyEnabled(state);
    RaiseChanged();
}

void FilterSubFoldout::OnOptionSwitched(std::size_t index, bool state) {
    if (state)
        AddUnlessPresent(options_[index]);
    else
        RemoveIfPresent(options_[index]);
    // Stored before RaiseChanged, so a listener already finds the new value in the parameter.
    optionParams_[index]->SetValue(state);
    RaiseChanged();
}

bool FilterSubFoldout::Contains(const std::string& text) const {
    return std::find(currentFilter.begin(), currentFilter.end(), text) != currentFilter.end();
}

void FilterSubFoldout::AddUnlessPresent(const std::string& text) {
    if (!Contains(text)) currentFilter.push_back(text);
}

// Erases the first match and leaves the list alone when the text is absent, so callers need not
// check beforehand.
void FilterSubFoldout::RemoveIfPresent(const std::string& text) {
    const auto found = std::find(currentFilter.begin(), currentFilter.end(), text);
    if (found != currentFilter.end()) currentFilter.erase(found);
}

// ---- text match ----

StringFilter::StringFilter(IElementFactory& factory, std::shared_ptr<ConsoleLineHandlerConfiguration> config,
                           std::string label)
    : FilterSubFoldout(factory), label(std::move(label)), config(std::move(config)) {}

// A missing configuration gives an empty list, which still builds a section, just without option
// toggles. Empty texts are dropped: "Net", "", "UI" yields the two options "Net" and "UI".
std::vector<std::string> StringFilter::GetFilterOptions() {
    if (!config) {
        ::Engine::Debug::Log("no config");
        return {};
    }
    if (!config->settings) {
        ::Engine::Debug::Log("no settings");
        return {};
    }
    std::vector<std::string> found;
    for (const std::string& text : config->settings->predefinedFilters)
        if (!text.empty()) found.push_back(text);
    return found;
}

std::shared_ptr<UI::ToggleElement> StringFilter::GetToggleFor(const std::string& item) {
    return factory->GetToggle(item, false, nullptr);
}

void StringFilter::AfterBuilt() {
    // Replaces only the visible heading. Name() still forms the preference keys, so sections with
    // different labels share the stored state of equal option texts.
    content->SetText(label);
    customParam_ = std::make_shared<StringParam>("Custom Filter");
    std::weak_ptr<FilterSubFoldout> weak = weak_from_this();
    customField_ = factory->GetTextField("Custom:", customParam_->Value().value_or(std::string()), nullptr);
    // Listens to valueChanged because OnCustomEdited needs the previous text as well, to take it
    // out of the filter. The cast down from the base pointer is valid since this handler is made
    // by a StringFilter for itself.
    customField_->valueChanged.Add([weak](const UI::ValueChange<std::string>& change) {
        if (auto self = std::static_pointer_cast<StringFilter>(weak.lock()))
            self->OnCustomEdited(change.previousValue, change.newValue);
    });
    // Starts off even when a custom text was stored, so that text shows in the field but stays out
    // of the filter until the user switches it on or edits it.
    useCustomToggle_ = factory->GetToggle("Use Custom Filter", false, [weak](bool state) {
        if (auto self = std::static_pointer_cast<StringFilter>(weak.lock())) self->OnUseCustomSwitched(state);
    });
    useCustomToggle_->style.margin[UI::StyleRecord::Left] = 4;
    customField_->SetEnabled(false);
    useCustomToggle_->SetEnabled(false);
    content->Add(customField_);
    content->Add(useCustomToggle_);
}

// Calls ApplyEnabled rather than the base handler, which would raise the change before the custom
// text had been added.
void StringFilter::OnEnableSwitched(bool state) {
    ApplyEnabled(state);
    const std::string& text = customField_->value();
    if (useCustomToggle_->value() && !text.empty()) AddUnlessPresent(text);
    customField_->SetEnabled(state);
    useCustomToggle_->SetEnabled(state);
    RaiseChanged();
}

void StringFilter::OnUseCustomSwitched(bool state) {
    const std::string& text = customField_->value();
    if (!text.empty()) {
        if (state)
            AddUnlessPresent(text);
        else
            RemoveIfPresent(text);
    }
    RaiseChanged();
}

// Swaps the old custom text for the new one: editing "err" to "error" adds "error", then removes
// "err". Typing a text also switches the custom toggle on, and clearing the field switches it off.
// AddUnlessPresent keeps the entry single even if setting the toggle runs OnUseCustomSwitched too.
void StringFilter::OnCustomEdited(const std::string& previous, const std::string& text) {
    useCustomToggle_->SetValue(!text.empty());
    if (!text.empty()) AddUnlessPresent(text);
    if (!previous.empty()) RemoveIfPresent(previous);
    RaiseChanged();
    customParam_->SetValue(text);
}

// ---- colours ----

ColorSubFilter::ColorSubFilter(IElementFactory& factory, std::shared_ptr<ConsoleLineHandlerConfiguration> config)
    : FilterSubFoldout(factory), config(std::move(config)) {}

// Takes each filterString as it stands, empty ones included, so the options keep the order and
// number of colorFilters.
std::vector<std::string> ColorSubFilter::GetFilterOptions() {
    if (!config) {
        Log::Error("[TesterGUI] no config");
        return {};
    }
    if (!config->settings) {
        Log::Error("[TesterGUI] no settings");
        return {};
    }
    std::vector<std::string> found;
    for (const ColorFilterConfiguration& filter : config->settings->colorFilters) found.push_back(filter.filterString);
    return found;
}

// Returns a pointer into the shared settings, so callers change the configuration itself. The
// first filter with the text wins, and the pointer holds only while colorFilters is not resized;
// callers use it at once.
ColorFilterConfiguration* ColorSubFilter::FilterFor(const std::string& option) const {
    if (!config || !config->settings) return nullptr;
    for (ColorFilterConfiguration& filter : config->settings->colorFilters)
        if (filter.filterString == option) return &filter;
    return nullptr;
}

void ColorSubFilter::AfterBuilt() {
    // With no colours configured there is nothing to switch, so two hints are shown and the
    // "Enabled" toggle is hidden.
    if (options_.empty()) {
        content->Add(factory->GetLabel("No color filtering presets found."));
        content->Add(factory->GetLabel("Please add color filters in config node"));
        enableToggle->style.display = UI::DisplayStyle::None;
        return;
    }
    for (const auto& toggle : createdToggles) {
        ColorFilterConfiguration* filter = FilterFor(toggle->label);
        if (!filter) continue;
        auto swatch = std::make_shared<UI::VisualElement>();
        // Absolute placement keeps the swatch out of the toggle's layout. It covers 2 to 12 pixels
        // from the left, and the left padding of 20 set below moves the toggle's own content clear
        // of it. The top and bottom offsets give it its height.
        swatch->style.position = UI::Position::Absolute;
        swatch->style.width = UI::Length::Pixels(10);
        swatch->style.offset[UI::StyleRecord::Top] = UI::Length::Pixels(1);
        swatch->style.offset[UI::StyleRecord::Bottom] = UI::Length::Pixels(1);
        swatch->style.offset[UI::StyleRecord::Left] = UI::Length::Pixels(2);
        swatch->style.backgroundColor = filter->color;
        toggle->Add(swatch);
        toggle->style.padding[UI::StyleRecord::Left] = 20;
        // The stored toggle state overrides whatever the configuration had in the flag.
        filter->enabled = toggle->value();
    }
}

void ColorSubFilter::OnOptionSwitched(std::size_t index, bool state) {
    // The filter's flag is set before the base handler because that one raises the change, and
    // listeners may read the configuration.
    if (ColorFilterConfiguration* filter = FilterFor(options_[index])) filter->enabled = state;
    FilterSubFoldout::OnOptionSwitched(index, state);
}

// Enabling the section counts only if at least one colour is on: with flags off, off the result is
// disabled, with off, on it is enabled. The narrowing has to follow ApplyEnabled, which sets the
// flag to the plain state, and precede RaiseChanged, so that enableColorFiltering is current for
// listeners.
void ColorSubFilter::OnEnableSwitched(bool state) {
    ApplyEnabled(state);
    bool anyOn = false;
    if (config && config->settings)
        for (const ColorFilterConfiguration& filter : config->settings->colorFilters) anyOn = anyOn || filter.enabled;
    for (const auto& toggle : createdToggles) toggle->SetEnabled(state);
    enabled = state && anyOn;
    if (config) config->enableColorFiltering = enabled;
    RaiseChanged();
}

// ---- custom ----

CustomStringSubFilter::CustomStringSubFilter(IElementFactory& factory,
                                             std::shared_ptr<ConsoleLineHandlerConfiguration> config)
    : FilterSubFoldout(factory), config(std::move(config)) {}

// Replaces the base build entirely: no toggles are made and AfterBuilt does not run, so
// EnableToggle() stays null and CurrentFilter() stays empty for this section.
std::shared_ptr<UI::VisualElement> CustomStringSubFilter::GetVisualElement() {
    content = factory->GetSubFoldout(Name());
    return content;
}

}  // namespace Vantorin::TesterGUI
