/*
 * Connects UI components to the localization settings: one steps through the available locales,
 * the others draw a locale's name and icon. The selected-language element redraws on start and
 * whenever LanguageChanged is raised while it is enabled, asking the manager for the current data
 * each time.
 */
#include "studio/localization/LanguageComponents.h"

namespace VorlGames::VorlLocalization::Runtime::Components {

namespace {
using Settings = Engine::Localization::LocalizationSettings;
using Scripts::LocalizationManager;

int SelectedPosition() {
    const auto& locales = Settings::AvailableLocales();
    const Locale* selected = Settings::SelectedLocale();
    for (std::size_t i = 0; i < locales.size(); ++i)
        if (locales[i].get() == selected) return static_cast<int>(i);
    // Nothing selected, or a selection outside the list; SetNext then picks the first locale and
    // SetPrevious the last.
    return -1;
}

void RenderData(const LocaleData& data, Engine::UI::Text* label, Engine::UI::Image* icon) {
    if (label) label->text = data.DisplayName().GetLocalizedString();
    if (icon) icon->sprite = data.DisplayIcon();
}
}  // namespace

void LanguageChange::SetLocale(const Locale* locale) { Settings::SetSelectedLocale(locale); }

void LanguageChange::SetNext() {
    const auto& locales = Settings::AvailableLocales();
    if (locales.empty()) return;
    const int n = static_cast<int>(locales.size());
    // Wraps at the end: with 3 locales, position 2 gives 3 % 3 = 0.
    SetLocale(locales[static_cast<std::size_t>((SelectedPosition() + 1) % n)].get());
}

void LanguageChange::SetPrevious() {
    const auto& locales = Settings::AvailableLocales();
    if (locales.empty()) return;
    const int s = SelectedPosition();
    // Position 0 wraps to the last locale, so with 3 locales it goes to 2.
    SetLocale(locales[static_cast<std::size_t>(s > 0 ? s - 1 : static_cast<int>(locales.size()) - 1)].get());
}

void LanguageElementUI::Render() {
    if (localeData) RenderData(*localeData, label, icon);
}

void LanguageElementUI::OnEnable() {
    if (renderOnEnable) Render();
}

void LanguageElementUI::Start() {
    if (renderOnStart) Render();
}

void SelectedLanguageElementUI::Render() {
    LocalizationManager* manager = LocalizationManager::Instance();
    if (!manager) return;
    std::shared_ptr<LocaleData> data;
    manager->GetSelectedLocale(data);
    if (data) RenderData(*data, label, icon);
}

// Event handler; the locale passed in is ignored because Render asks the manager again.
void SelectedLanguageElementUI::Render(const Locale*) { Render(); }

void SelectedLanguageElementUI::OnEnable() {
    using Handler = void (SelectedLanguageElementUI::*)(const Locale*);
    // Removing first keeps a repeated enable from subscribing twice. The cast selects the overload
    // that takes a locale, and OnDisable must name the same one.
    LocalizationManager::LanguageChanged.Remove(this, static_cast<Handler>(&SelectedLanguageElementUI::Render));
    LocalizationManager::LanguageChanged.Add(this, static_cast<Handler>(&SelectedLanguageElementUI::Render));
}

void SelectedLanguageElementUI::OnDisable() {
    using Handler = void (SelectedLanguageElementUI::*)(const Locale*);
    LocalizationManager::LanguageChanged.Remove(this, static_cast<Handler>(&SelectedLanguageElementUI::Render));
}

void SelectedLanguageElementUI::Start() { Render(); }

}  // namespace VorlGames::VorlLocalization::Runtime::Components
