#pragma once

#include "game/ui/framework/UIPopup.h"
#include "platform/core/Ref.h"
#include "platform/core/SceneObject.h"

namespace Tollmere {

// Asks whether the player likes the game: a like leads to the store review, a dislike to the
// feedback mail. Each showing starts on the question.
class RateUsPopup : public VorlGames::VorlUI::Runtime::Scripts::Components::UIPopup {
public:
    // Scene settings.
    Engine::Ref<Engine::SceneObject> primaryScreen, dislikeScreen, likeScreen;

    static constexpr float ScreenSwitchDuration = 0.3f;

    void Show(bool instant = false) override;
    void OnLikeClick();
    void OnDontLikeClick();
    void OnRateUsClick();
    void OnFeedbackClick();
    void OnCloseClick();

private:
    Engine::Routine SwitchTo(Engine::Ref<Engine::SceneObject> screen);
};

}  // namespace Tollmere
