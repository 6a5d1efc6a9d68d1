/*
 * Carries a tutorial step from activation to completion and keeps hold of the hints it puts up.
 * Progress adds up until it reaches the required amount; completion then fires the scene event,
 * the code event and, if this is the manager's current objective, the manager, in that order. The
 * show calls create an arrow, hand or outline only while none is held, and the hide calls let go
 * of it, so a hint has to be hidden before it can be shown at a new target.
 */
#include "game/world/tutorial/TutorialObjective.h"

#include "studio/localization/GameText.h"
#include "game/world/interaction/Interaction.h"
#include "game/world/tutorial/TutorialManager.h"
#include "platform/core/Object.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Waits.h"
#include "platform/render/Outline.h"

namespace Tollmere {

void TutorialObjective::OnSetActive() {
    // A kind may complete inside its own activation; hints shown now would never be hidden.
    if (!completed_) {
        ShowWorldTutorialArrow();
        ShowUITutorialArrow();
        ShowTutorialOutline();
    }
    OnSetActiveEvent.Invoke();
}

void TutorialObjective::AddProgress(float value) {
    if (completed_) return;
    progress_ += value;
    // The check is inclusive: at 2 of 3, adding 1 gives 3 and completes, and OnProgress is not
    // raised for that last amount. With a required amount of 0, adding 1 completes at once.
    if (progress_ >= RequiredProgress()) {
        Complete();
        return;
    }
    OnProgress.Raise();
    if (TutorialManager* manager = TutorialManager::Instance()) manager->OnObjectiveProgress();
}

void TutorialObjective::Complete() {
    if (completed_) return;
    // Set before the events run, so a listener that calls Complete again returns at the guard
    // above and nothing fires twice.
    completed_ = true;
    OnCompleteEvent.Invoke();
    OnComplete.Raise();
    // An objective finished out of turn still raises its events but does not move the tutorial on.
    if (TutorialManager* manager = TutorialManager::Instance(); manager && manager->CurrentObjective() == this)
        manager->OnObjectiveCompleted();
}

Engine::Task<> TutorialObjective::CompleteAfter(float delay) {
    co_await Engine::Tasks::WaitScaledSeconds(delay);
    Complete();
}

std::string TutorialObjective::GetObjectiveKey() const {
    const LocalizedTextReference& text = descriptionLocalizedString;
    // With a table set, entry "intro" gives "intro", and an empty entry with id 42 gives "42".
    // Without a table the kind's name is used even if an entry is set.
    if (text.table.empty() || (text.entry.empty() && text.entryId == 0)) return std::string(KindName());
    if (!text.entry.empty()) return text.entry;
    // An entry known by number only: no string table here maps ids to keys.
    return std::to_string(text.entryId);
}

std::string TutorialObjective::GetDescription() const {
    const LocalizedTextReference& text = descriptionLocalizedString;
    if (text.table.empty() || text.entry.empty()) return {};
    return GameText::Localize(text.entry);
}

void TutorialObjective::ShowTutorialArrow() {
    ShowWorldTutorialArrow();
    ShowUITutorialArrow();
}

void TutorialObjective::HideTutorialArrow() {
    HideWorldTutorialArrow();
    HideUITutorialArrow();
}

void TutorialObjective::ShowWorldTutorialArrow() {
    Engine::Transform* target = showWorldArrowTarget.get();
    if (!showWorldArrow || worldArrow.get() || !target) return;
    TutorialManager* manager = TutorialManager::Instance();
    if (!manager) return;
    worldArrow = Engine::Ref<Engine::SceneObject>(
        manager->ShowWorldTutorialArrow(target->position() + showWorldArrowTargetOffset, target));
}

void TutorialObjective::ShowUITutorialArrow() {
    Engine::Transform* target = showUIHandTarget.get();
    if (!showUIHand || uiHand.get() || !target) return;
    TutorialManager* manager = TutorialManager::Instance();
    if (!manager) return;
    uiHand = Engine::Ref<Engine::SceneObject>(
        manager->ShowUITutorialHand(target, showUIHandTargetOffset, showUIHandTargetRotation));
}

void TutorialObjective::HideWorldTutorialArrow() {
    if (Engine::SceneObject* arrow = worldArrow.get())
        if (TutorialManager* manager = TutorialManager::Instance()) manager->HideWorldArrow(arrow);
    worldArrow = {};
}

void TutorialObjective::HideUITutorialArrow() {
    if (Engine::SceneObject* hand = uiHand.get())
        if (TutorialManager* manager = TutorialManager::Instance()) manager->HideUITutorialHand(hand);
    uiHand = {};
}

void TutorialObjective::ShowTutorialOutline() {
    Engine::Transform* target = showOutlineTarget.get();
    if (!showOutline || outline.get() || !target || !showOutlineSetting) return;
    // The outline is a component added to the target's own scene object, so hiding destroys the
    // component and leaves the object in place.
    auto& effect = target->sceneObject().AddComponent<Engine::Render::Outline>();
    effect.SetOutlineColor(showOutlineSetting->Color);
    effect.SetOutlineWidth(showOutlineSetting->Width);
    outline = Engine::Ref<Engine::Render::Outline>(effect);
}

void TutorialObjective::HideTutorialOutline() {
    if (Engine::Render::Outline* effect = outline.get()) Engine::Object::Destroy(effect);
    outline = {};
}

}  // namespace Tollmere
