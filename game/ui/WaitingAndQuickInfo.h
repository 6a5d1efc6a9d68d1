#pragma once

#include "game/ui/framework/UIView.h"
#include "platform/core/SceneBehaviour.h"
#include "platform/ui/Text.h"
#include "studio/common/Singleton.h"

#include <string>
#include <vector>

namespace Tollmere {

// Covers the game while at least one holder needs the player to wait.
class WaitingScreenSystem : public VorlGames::Common::Singleton<WaitingScreenSystem> {
public:
    void Show(const void* caller);
    void Hide(const void* caller);
    void FadeIn();
    void FadeOut();

private:
    std::vector<const void*> callers;  // compared by identity
};

class WaitingView : public VorlGames::VorlUI::Runtime::Scripts::Components::UIView {};

// A short message strip that hides itself a while after it was last filled.
class QuickInfoView : public VorlGames::VorlUI::Runtime::Scripts::Components::UIView {
public:
    Engine::Ref<Engine::UI::Text> label;
    float defaultHideDelay = 3.0f;
    float hideTime = 0.0f;  // scaled game time
    float hideDelay = 0.0f;

    void SetText(const std::string& value);
    void SetHideDelay(float value) { hideDelay = value; }
    void ResetHideDelay() { hideDelay = defaultHideDelay; }
    void SetHideTime();

protected:
    void Awake() override;
    void Update() override;
};

// Pulses its element by scaling it up and down without end.
class AnimationScaleUI : public Engine::SceneBehaviour {
public:
    float scale = 1.1f;
    float duration = 0.5f;

protected:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace Tollmere
