/*
 * Runs the popup that asks whether the player likes the game and passes the answer on. A like or
 * dislike is reported to RateUsManager first, then SwitchTo shrinks the question and grows the
 * matching screen. The buttons there report once more and close through UIManager. Without a
 * manager instance the report is skipped and the screens still change.
 */
#include "game/ui/RateUsPopup.h"

#include "game/ui/RateUsManager.h"
#include "game/ui/UIManager.h"
#include "platform/core/Transform.h"
#include "platform/tween/Tweens.h"

namespace Tollmere {

using Engine::Tweening::Ease;
using Engine::Tweening::Tweens;

void RateUsPopup::Show(bool instant) {
    for (const auto& [screen, active] :
         {std::pair{primaryScreen, true}, std::pair{likeScreen, false}, std::pair{dislikeScreen, false}}) {
        Engine::SceneObject* object = screen.get();
        if (!object) continue;
        // A tween left from an earlier showing could go on writing the scale and undo the reset to
        // one below.
        Tweens::Kill(object->transform());
        object->SetActive(active);
        object->transform().SetLocalScale(Engine::Vector3::one());
    }
    UIPopup::Show(instant);
}

void RateUsPopup::OnLikeClick() {
    if (auto* manager = RateUsManager::Instance()) manager->OnLikeClick();
    StartRoutine(SwitchTo(likeScreen));
}

void RateUsPopup::OnDontLikeClick() {
    if (auto* manager = RateUsManager::Instance()) manager->OnDislikeClick();
    StartRoutine(SwitchTo(dislikeScreen));
}

Engine::Routine RateUsPopup::SwitchTo(Engine::Ref<Engine::SceneObject> screen) {
    if (Engine::SceneObject* primary = primaryScreen.get()) {
        co_await Tweens::Scale(primary->transform(), 0.0f, ScreenSwitchDuration)
            .SetEase(Ease::InBack)
            .SetIgnoreTimeScale();
        // The object may be destroyed during the 0.3 second wait, so the reference is read again.
        if (Engine::SceneObject* stillThere = primaryScreen.get()) stillThere->SetActive(false);
    }
    Engine::SceneObject* next = screen.get();
    if (!next) co_return;
    next->SetActive(true);
    next->transform().SetLocalScale(Engine::Vector3::zero());
    Tweens::Scale(next->transform(), 1.0f, ScreenSwitchDuration).SetEase(Ease::OutBack).SetIgnoreTimeScale();
}

void RateUsPopup::OnRateUsClick() {
    if (auto* manager = RateUsManager::Instance()) manager->OnRateUsClick();
    OnCloseClick();
}

void RateUsPopup::OnFeedbackClick() {
    if (auto* manager = RateUsManager::Instance()) manager->OnFeedbackClick();
    OnCloseClick();
}

void RateUsPopup::OnCloseClick() {
    if (auto* ui = UIManager::Instance()) ui->HideRateUsPopup();
}

}  // namespace Tollmere
