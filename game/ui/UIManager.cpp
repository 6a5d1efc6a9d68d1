#include "game/ui/UIManager.h"

#include "game/core/GameManager.h"
#include "platform/runtime/Number.h"

namespace Tollmere {

// The menu's tab screens are prepared here once the menu view exists.
void UIManager::Initialize() {}

std::string UIManager::IntPriceFormat(float value) { return Engine::Number::ToString(value, "0"); }

std::string UIManager::FloatPriceFormat(float value, bool optionalDigits) {
    return Engine::Number::ToString(value, optionalDigits ? "0.##" : "0.00");
}

void UIManager::ShowSplashScreen() { splashScreenVisible = true; }
void UIManager::HideSplashScreen() { splashScreenVisible = false; }
void UIManager::SetTopBarVisible(bool value, bool instant) {
    (void)instant;
    topBarVisible = value;
}

void UIManager::ShowControlsTutorial(std::function<void()> onComplete) {
    controlsTutorialVisible = true;
    controlsTutorialComplete = std::move(onComplete);
}

void UIManager::CompleteControlsTutorial() {
    if (!controlsTutorialVisible) return;
    auto onComplete = std::move(controlsTutorialComplete);
    controlsTutorialComplete = nullptr;
    if (onComplete) onComplete();
    controlsTutorialVisible = false;
    GameManager::SetControlsTutorialCompleted();
    // The "First_Steps" achievement is reported here once the achievements join.
}

}  // namespace Tollmere
