#pragma once

#include "game/core/GameInitializables.h"
#include "studio/common/IInitializable.h"
#include "studio/common/Singleton.h"

#include <functional>
#include <string>

namespace Tollmere {

// The game's single entry to its screens. Until the master canvas and its panels exist, the facade
// keeps the visibility of the panels the start-up uses, so the flow can run and be observed.
class UIManager : public VorlGames::Common::Singleton<UIManager>, public VorlGames::VorlMisc::Initialization::IInitializable {
public:
    int initializeOrder = GameInitializables::UI_MANAGER;
    int InitializeOrder() const override { return initializeOrder; }
    void Initialize() override;

    // Prices in the invariant culture, dropped digits rounded half away from zero: "0" for whole
    // amounts, "0.##" or "0.00" for money.
    static std::string IntPriceFormat(float value);
    static std::string FloatPriceFormat(float value, bool optionalDigits);

    // The splash popup: shown at once, hidden with its animation.
    void ShowSplashScreen();
    void HideSplashScreen();
    void SetTopBarVisible(bool value, bool instant = false);
    // Shows the controls intro; when the player completes it, onComplete runs, the popup hides, the
    // intro is marked completed and its achievement reported.
    void ShowControlsTutorial(std::function<void()> onComplete);

    bool IsSplashScreenVisible() const { return splashScreenVisible; }
    bool IsTopBarVisible() const { return topBarVisible; }
    bool IsControlsTutorialVisible() const { return controlsTutorialVisible; }
    // What the controls-intro popup does when the player completes it.
    void CompleteControlsTutorial();

private:
    bool splashScreenVisible = false;
    bool topBarVisible = false;
    bool controlsTutorialVisible = false;
    std::function<void()> controlsTutorialComplete;
};

}  // namespace Tollmere
