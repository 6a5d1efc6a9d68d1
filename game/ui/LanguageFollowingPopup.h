#pragma once

#include "game/ui/framework/UIPopup.h"
#include "studio/localization/GameText.h"

namespace Tollmere {

// A popup whose texts follow the language while it shows: from its show start to its hide start
// each language change calls OnLanguageChanged.
class LanguageFollowingPopup : public VorlGames::VorlUI::Runtime::Scripts::Components::UIPopup {
protected:
    virtual void OnLanguageChanged() = 0;

    void OnShowEnumeratorStart() override {
        UIPopup::OnShowEnumeratorStart();
        GameText::LanguageChanged.Remove(this, &LanguageFollowingPopup::LanguageChangedHandler);
        GameText::LanguageChanged.Add(this, &LanguageFollowingPopup::LanguageChangedHandler);
    }
    void OnHideEnumeratorStart() override {
        UIPopup::OnHideEnumeratorStart();
        GameText::LanguageChanged.Remove(this, &LanguageFollowingPopup::LanguageChangedHandler);
    }

private:
    void LanguageChangedHandler() { OnLanguageChanged(); }
};

}  // namespace Tollmere
