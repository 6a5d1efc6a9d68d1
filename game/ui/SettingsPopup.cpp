/*
 * Fills the settings popup from the stored settings at each showing and carries the player's
 * changes back to the managers. Toggles and language buttons take effect on the tap, while the
 * rotation sensitivity is written only when the popup closes through its close handler. The
 * privacy button starts a task that runs on its own and does not touch the popup after it has
 * begun waiting. Missing managers, controls or services are skipped, so a partly wired popup still
 * opens.
 */
#include "game/ui/SettingsPopup.h"

#include "game/core/SettingsManager.h"
#include "game/ui/UIManager.h"
#include "platform/core/Debug.h"
#include "platform/runtime/Format.h"
#include "sdk/contracts/IConsentService.h"
#include "sdk/foundation/core/Core.h"
#include "studio/common/Logger.h"
#include "studio/localization/LocalizationManager.h"

#include <exception>

namespace Tollmere {

using VorlGames::VorlLocalization::Runtime::Scripts::LocaleData;
using VorlGames::VorlLocalization::Runtime::Scripts::LocalizationManager;

// Can run again while the popup is already showing, so each step here has to be repeatable: values
// are overwritten and handlers are removed before they are added.
void SettingsPopup::OnShowEnumeratorStart() {
    UIPopup::OnShowEnumeratorStart();
    auto* settings = SettingsManager::Instance();
    struct ToggleSetting {
        UIToggle* toggle;
        bool value;
        void (SettingsPopup::*handler)(bool);
    };
    const ToggleSetting toggles[] = {
        {musicToggle.get(), settings && settings->GetMusic(), &SettingsPopup::OnMusicToggleChanged},
        {soundsToggle.get(), settings && settings->GetSound(), &SettingsPopup::OnSoundToggleChanged},
        {lowGraphicToggle.get(), settings && settings->GetLowGraphic(), &SettingsPopup::OnLowGraphicToggleChanged},
    };
    for (const auto& entry : toggles) {
        if (!entry.toggle) continue;
        // On a repeated showing the handlers are still attached, and a notifying set would send
        // the loaded value straight back to the settings.
        if (settings) entry.toggle->SetIsOnWithoutNotify(entry.value);
        // Shown again and again: attached once.
        entry.toggle->onValueChanged.Remove(this, entry.handler);
        entry.toggle->onValueChanged.Add(this, entry.handler);
    }
    if (auto* slider = rotationSensitivitySlider.get(); slider && settings) {
        // The range goes in before the value, so that the value is set against the limits it
        // belongs to.
        slider->SetMinValue(settings->minRotationSensitivityState);
        slider->SetMaxValue(settings->maxRotationSensitivityState);
        slider->SetValueWithoutNotify(settings->GetRotationSensitivity());
    }
    RenderLanguage();
    // The listeners hold this reference instead of the bare pointer and check it on each click, so
    // a click that arrives after the popup is gone does nothing.
    Engine::Ref<SettingsPopup> self(this);
    if (auto* button = previousLanguageButton.get()) {
        button->onClick().RemoveListener(previousLanguageToken_);
        previousLanguageToken_ = button->onClick().AddListener([self] {
            if (auto* popup = self.get()) popup->OnPreviousLanguageClick();
        });
    }
    if (auto* button = nextLanguageButton.get()) {
        button->onClick().RemoveListener(nextLanguageToken_);
        nextLanguageToken_ = button->onClick().AddListener([self] {
            if (auto* popup = self.get()) popup->OnNextLanguageClick();
        });
    }
}

void SettingsPopup::OnMusicToggleChanged(bool value) {
    if (auto* settings = SettingsManager::Instance()) settings->SetMusic(value);
}

void SettingsPopup::OnSoundToggleChanged(bool value) {
    if (auto* settings = SettingsManager::Instance()) settings->SetSound(value);
}

void SettingsPopup::OnLowGraphicToggleChanged(bool value) {
    if (auto* settings = SettingsManager::Instance()) settings->SetLowGraphic(value);
}

// The locale changes first, because RenderLanguage reads whichever one is selected at that moment.
void SettingsPopup::OnPreviousLanguageClick() {
    if (auto* change = languageChange.get()) change->SetPrevious();
    RenderLanguage();
}

void SettingsPopup::OnNextLanguageClick() {
    if (auto* change = languageChange.get()) change->SetNext();
    RenderLanguage();
}

// Leaves the old label in place when no locale data is found.
void SettingsPopup::RenderLanguage() {
    auto* label = languageText.get();
    auto* localization = LocalizationManager::Instance();
    if (!label || !localization) return;
    std::shared_ptr<LocaleData> data;
    localization->GetSelectedLocale(data);
    if (data) label->text = data->DisplayName().GetLocalizedString();
}

// The slider has no change handler here, so this is where its value reaches the settings.
void SettingsPopup::SaveValues() {
    auto* settings = SettingsManager::Instance();
    if (auto* slider = rotationSensitivitySlider.get(); slider && settings)
        settings->SetRotationSensitivity(slider->value());
}

// Saves before hiding, while the slider can still be read.
void SettingsPopup::OnCloseClick() {
    SaveValues();
    if (auto* ui = UIManager::Instance()) ui->HideSettings();
}

// Nobody awaits the task, so it has to deal with its own exceptions.
void SettingsPopup::OnPrivacyClick() { OpenConsentManagement().Forget(); }

// Uses no member of the popup, so the popup may be destroyed while the consent view is open.
Engine::Task<> SettingsPopup::OpenConsentManagement() {
    auto consent = Vantorin::Core::GetService<Vantorin::Privacy::IConsentService>();
    if (!consent) co_return;
    try {
        // What the user decided is the consent service's own business.
        co_await consent->OpenConsentManagementAsync();
    } catch (...) {
        // An exception ends here as a log entry, since there is no caller to receive it.
        Engine::Debug::LogError(
            Engine::Format("Exception catch: {0}", VorlGames::Common::DescribeException(std::current_exception())));
    }
}

}  // namespace Tollmere
