#pragma once

#include "game/ui/framework/UIButton.h"
#include "game/ui/framework/UIPopup.h"
#include "game/ui/framework/UIToggle.h"
#include "platform/core/Event.h"
#include "platform/core/Ref.h"
#include "platform/core/Task.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "studio/localization/LanguageComponents.h"

namespace Tollmere {

// Music, sounds and low graphics apply at once; the language steps through the locales at once; the
// camera rotation sensitivity is stored only by the close button; privacy opens the consent
// management of the SDK's consent service, when there is one.
class SettingsPopup : public VorlGames::VorlUI::Runtime::Scripts::Components::UIPopup {
public:
    using UIToggle = VorlGames::VorlUI::Runtime::Scripts::Components::UIToggle;
    using UIButton = VorlGames::VorlUI::Runtime::Scripts::Components::UIButton;

    // Scene settings.
    Engine::Ref<UIToggle> musicToggle;
    Engine::Ref<UIToggle> soundsToggle;
    Engine::Ref<UIToggle> lowGraphicToggle;
    Engine::Ref<Engine::UI::Slider> rotationSensitivitySlider;
    Engine::Ref<UIButton> previousLanguageButton;
    Engine::Ref<UIButton> nextLanguageButton;
    Engine::Ref<VorlGames::VorlLocalization::Runtime::Components::LanguageChange> languageChange;
    Engine::Ref<Engine::UI::Text> languageText;

    void OnMusicToggleChanged(bool value);
    void OnSoundToggleChanged(bool value);
    void OnLowGraphicToggleChanged(bool value);
    void OnPreviousLanguageClick();
    void OnNextLanguageClick();
    void OnCloseClick();
    void OnPrivacyClick();

protected:
    void OnShowEnumeratorStart() override;

private:
    void SaveValues();
    void RenderLanguage();
    Engine::Task<> OpenConsentManagement();

    Engine::EventToken previousLanguageToken_{};
    Engine::EventToken nextLanguageToken_{};
};

}  // namespace Tollmere
