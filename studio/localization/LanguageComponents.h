#pragma once

#include "platform/core/SceneBehaviour.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "studio/localization/LocalizationManager.h"

#include <memory>

namespace VorlGames::VorlLocalization::Runtime::Components {

using Scripts::Locale;
using Scripts::LocaleData;

// Steps through the available languages; with none available it selects nothing.
class LanguageChange : public Engine::SceneBehaviour {
public:
    void SetLocale(const Locale* locale);
    void SetNext();
    void SetPrevious();
};

// One language's name and flag.
class LanguageElementUI : public Engine::SceneBehaviour {
public:
    bool renderOnEnable = false;
    bool renderOnStart = false;
    Engine::UI::Text* label = nullptr;
    Engine::UI::Image* icon = nullptr;
    std::shared_ptr<LocaleData> localeData;

    void Render();

protected:
    void OnEnable() override;
    void Start() override;
};

// The selected language's name and flag, kept current while enabled.
class SelectedLanguageElementUI : public Engine::SceneBehaviour {
public:
    Engine::UI::Text* label = nullptr;
    Engine::UI::Image* icon = nullptr;

    void Render();
    void Render(const Locale* locale);

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
};

}  // namespace VorlGames::VorlLocalization::Runtime::Components
