/*
 * Keeps a tutorial label in step with the current objective and gives feedback when a new one
 * arrives. Setting an objective and a language change both lead to Render, which rebuilds the text
 * from the stored objective. The language subscription lives only between the start of a show and
 * the start of a hide.
 */
#include "game/ui/TutorialView.h"

#include "studio/localization/GameText.h"
#include "game/world/tutorial/TutorialObjective.h"
#include "platform/core/Application.h"
#include "platform/tween/Tweens.h"
#include "studio/audio/AudioManager.h"

namespace Tollmere {

void TutorialView::SetTutorialObjective(TutorialObjective* objective) {
    tutorialObjective = Engine::Ref<TutorialObjective>(objective);
    Render();
}

void TutorialView::Render() {
    TutorialObjective* objective = tutorialObjective.get();
    labelText = objective ? objective->GetDescription() : std::string();
    // The string is stored even when there is no label, so LabelText() still answers.
    if (auto* text = label.get()) text->text = labelText;
}

void TutorialView::PlayTutorialSound() {
    // Counted before the checks, so a call without a sound or audio manager counts too.
    ++soundsPlayed_;
    using VorlGames::VorlAudio::Runtime::Scripts::AudioManager;
    if (!onNewObjectiveSound) return;
    if (auto* audio = AudioManager::Instance()) audio->PlaySfx(onNewObjectiveSound);
}

void TutorialView::OnNewTutorialObjective() {
    ++punches_;
    if (auto* text = label.get()) {
        using Engine::Tweening::Tweens;
        Engine::Transform& labelTransform = text->transform();
        // A punch cut off midway would leave the label at an in-between scale, so the scale is
        // reset before the next one starts.
        Tweens::Kill(labelTransform);
        labelTransform.SetLocalScale(Engine::Vector3::one());
        Tweens::PunchScale(labelTransform, punchLabelForce, punchLabelDuration, punchLabelVibrato, 1.0f);
    }
    PlayTutorialSound();
}

void TutorialView::OnShowEnumeratorStart() {
    UIView::OnShowEnumeratorStart();
    // Removing first keeps one subscription when shows follow each other without a hide.
    GameText::LanguageChanged.Remove(this, &TutorialView::Render);
    GameText::LanguageChanged.Add(this, &TutorialView::Render);
    auto* rect = container.get();
    if (!rect) return;
    Engine::Vector2 position = rect->anchoredPosition();
    switch (Engine::Application::platform()) {
        case Engine::DevicePlatform::Android: position.x = containerAndroidXPosition; break;
        case Engine::DevicePlatform::iOS: position.x = containerIosXPosition; break;
        // Other platforms keep the position from the scene.
        default: return;
    }
    rect->SetAnchoredPosition(position);
}

void TutorialView::OnHideEnumeratorStart() {
    UIView::OnHideEnumeratorStart();
    GameText::LanguageChanged.Remove(this, &TutorialView::Render);
}

}  // namespace Tollmere
