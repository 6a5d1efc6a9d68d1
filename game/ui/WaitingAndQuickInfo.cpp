/*
 * Tracks who needs the waiting screen, and times a message strip and a pulse. The first holder
 * brings the screen up and the last release takes it down. For the strip, set the delay before
 * SetHideTime, which fixes the moment that Update compares with.
 */
#include "game/ui/WaitingAndQuickInfo.h"

#include "game/ui/UIManager.h"
#include "platform/core/Time.h"
#include "platform/tween/Tweens.h"

#include <algorithm>

namespace Tollmere {

// A repeated Show by the sole holder adds no entry but asks for the fade-in again.
void WaitingScreenSystem::Show(const void* caller) {
    if (std::find(callers.begin(), callers.end(), caller) == callers.end()) callers.push_back(caller);
    if (callers.size() == 1) FadeIn();
}

void WaitingScreenSystem::Hide(const void* caller) {
    auto found = std::find(callers.begin(), callers.end(), caller);
    if (found == callers.end()) return;
    callers.erase(found);
    if (callers.empty()) FadeOut();
}

void WaitingScreenSystem::FadeIn() {
    if (auto* ui = UIManager::Instance()) ui->ShowWaitingView(false);
}

void WaitingScreenSystem::FadeOut() {
    if (auto* ui = UIManager::Instance()) ui->HideWaitingView(false);
}

void QuickInfoView::Awake() {
    UIView::Awake();
    ResetHideDelay();
}

void QuickInfoView::SetText(const std::string& value) {
    if (auto* text = label.get()) text->text = value;
}

void QuickInfoView::SetHideTime() { hideTime = Engine::Time::time() + hideDelay; }

void QuickInfoView::Update() {
    if (Visibility != VorlGames::VorlUI::Runtime::Scripts::Enums::VisibilityState::Visible) return;
    if (Engine::Time::time() >= hideTime) Hide(false);
}

void AnimationScaleUI::OnEnable() {
    Engine::Transform& t = transform();
    // The tween starts from the current scale, which OnDisable leaves wherever the pulse stopped.
    t.SetLocalScale(Engine::Vector3::one());
    Engine::Tweening::Tweens::Scale(t, scale, duration)
        .SetLoops(-1, Engine::Tweening::LoopType::Yoyo)
        .SetEase(Engine::Tweening::Ease::InOutSine);
}

void AnimationScaleUI::OnDisable() { Engine::Tweening::Tweens::Kill(transform()); }

}  // namespace Tollmere
