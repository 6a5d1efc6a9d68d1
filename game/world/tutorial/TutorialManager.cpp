/*
 * Walks the player through an ordered list of objectives gathered from child components, with
 * currentStep as the index of the one in play. Initialize has to run first, since it fills the
 * list and restores the saved position; TryStartTutorial then shows that step. Progress enters
 * through OnObjectiveProgress, which either stores partial progress or closes the objective and
 * moves to the next, saving as it goes. The same class also spawns and removes the arrows and
 * hands that point things out, tracking them in two lists apart from the step logic.
 */
#include "game/world/tutorial/TutorialManager.h"

#include "game/core/GameAnalyticsManager.h"
#include "game/core/GameDataSaver.h"
#include "game/ui/UIManager.h"
#include "game/world/parcels/PackagesManager.h"
#include "game/world/SceneHelpers.h"
#include "game/world/tutorial/TutorialDefines.h"
#include "platform/core/Debug.h"
#include "platform/core/Object.h"
#include "platform/core/Quaternion.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Waits.h"
#include "platform/scene/Templates.h"
#include "platform/ui/RectTransform.h"

#include <algorithm>

namespace Tollmere {

namespace {
constexpr float kNextStepDelay = 0.5f;
constexpr float kHideViewDelay = 1.0f;

// Removes the object from the list and destroys it; false when the list does not hold it.
bool RemoveAndDestroy(std::vector<Engine::Ref<Engine::SceneObject>>& list, Engine::SceneObject* object) {
    // Matches by address, so hiding the same object twice finds no entry the second time and
    // destroys nothing.
    auto it = std::find_if(list.begin(), list.end(), [object](const auto& entry) { return entry.get() == object; });
    if (it == list.end()) return false;
    list.erase(it);
    Engine::Object::Destroy(object);
    return true;
}

TutorialView* TutorialBanner() {
    UIManager* ui = UIManager::Instance();
    return ui ? ui->GetTutorialView() : nullptr;
}
}  // namespace

void TutorialManager::Initialize() {
    objectives.clear();
    for (TutorialObjective* objective : sceneObject().GetComponentsInChildren<TutorialObjective>())
        objectives.emplace_back(objective);
    // These defaults hold when there is no saver to read from.
    currentStep = NOT_STARTED_TUTORIAL;
    currentStepProgress = 0.0f;
    if (GameDataSaver* saver = GameDataSaver::Instance()) {
        try {
            currentStep = saver->GetTutorialStep();
            currentStepProgress = saver->GetTutorialStepProgress();
        } catch (const MissingSaveFieldException& error) {
            Engine::Debug::LogError(
                std::string("TutorialManager: the saved tutorial step is unreadable, starting anew: ") + error.what());
            // Both fields are reset because the step may already have been read when the progress
            // read threw, which would leave a mixed state.
            currentStep = NOT_STARTED_TUTORIAL;
            currentStepProgress = 0.0f;
        }
    }
    if (currentStep == NOT_STARTED_TUTORIAL) {
        currentStep = 0;
    } else if (currentStep >= 1) {
        // Capped at the list size, so a saved step beyond the end cannot index past it. A saved
        // step of 3 marks objectives 0, 1 and 2 and leaves 3 as the current one.
        const int done = std::min(currentStep, ObjectivesCount());
        for (int i = 0; i < done; ++i)
            if (TutorialObjective* objective = objectives[i].get()) objective->MarkAsCompleted();
    }
    worldArrows.clear();
    uiHands.clear();
}

void TutorialManager::TryStartTutorial() {
    if (!StepInList()) return;
    tutorialActive_ = true;
    // The player may have scanned packages before the tutorial reached this step; such a step is
    // completed at once, without being shown.
    if (ShouldAutoCompleteTutorialStep()) {
        CompleteCurrentStep();
        return;
    }
    // Restored progress goes in before the step is shown, so the label is drawn with the saved
    // value.
    if (TutorialObjective* objective = CurrentObjective()) objective->SetProgress(currentStepProgress);
    ShowCurrentStep();
    if (TutorialView* view = TutorialBanner()) view->PlayTutorialSound();
}

TutorialObjective* TutorialManager::CurrentObjective() const {
    return StepInList() ? objectives[currentStep].get() : nullptr;
}

// A step counts as finished once currentStep has passed its position: a key at index 2 gives true
// from step 3 on. A key that no objective carries gives false.
bool TutorialManager::IsFinishedStep(std::string_view key) const {
    for (int i = 0; i < ObjectivesCount(); ++i) {
        const TutorialObjective* objective = objectives[i].get();
        if (objective && objective->GetObjectiveKey() == key) return i < currentStep;
    }
    return false;
}

void TutorialManager::ShowTutorialIfActive() {
    if (tutorialActive_) UpdateTutorialLabels();
}

// Only the two scan steps can be skipped this way. With one package scanned the first qualifies
// and the second does not; a missing PackagesManager counts as zero scans.
bool TutorialManager::ShouldAutoCompleteTutorialStep() const {
    const TutorialObjective* objective = CurrentObjective();
    if (!objective) return false;
    const PackagesManager* packages = PackagesManager::Instance();
    const int scanned = packages ? packages->GetScannedPackagesCount() : 0;
    const std::string key = objective->GetObjectiveKey();
    return (key == TutorialDefines::ScanFirstPackage && scanned >= 1) ||
           (key == TutorialDefines::ScanSecondPackage && scanned >= 2);
}

void TutorialManager::ShowCurrentStep() {
    TutorialObjective* objective = CurrentObjective();
    if (!objective) return;
    objective->SetActive();
    objective->OnSetActive();
    UpdateTutorialLabels();
}

void TutorialManager::CompleteCurrentStep() {
    if (TutorialObjective* objective = CurrentObjective()) objective->Complete();
}

void TutorialManager::UpdateTutorialLabels() {
    if (UIManager* ui = UIManager::Instance()) ui->ShowTutorialObjective(CurrentObjective());
}

void TutorialManager::OnObjectiveProgress() {
    TutorialObjective* objective = CurrentObjective();
    if (!objective) return;
    if (objective->Completed())
        OnObjectiveCompleted();
    else
        RegisterObjectiveProgress();
}

void TutorialManager::RegisterObjectiveProgress() {
    if (TutorialView* view = TutorialBanner()) view->PlayTutorialSound();
    UpdateTutorialLabels();
    TutorialObjective* objective = CurrentObjective();
    if (!objective) return;
    // Copied from the objective and written out on every partial advance, so a reload resumes
    // within the step.
    currentStepProgress = objective->Progress();
    if (GameDataSaver* saver = GameDataSaver::Instance()) {
        saver->SetTutorialStepProgress(currentStepProgress);
        saver->SaveData();
    }
}

void TutorialManager::OnObjectiveCompleted() {
    TutorialObjective* objective = CurrentObjective();
    if (!objective) return;
    // Everything here that concerns the finished objective, including the analytics index, must
    // come before TryActiveNextTutorialStep, which changes currentStep.
    UpdateTutorialLabels();
    objective->SetInactive();
    objective->HideTutorialArrow();
    objective->HideTutorialOutline();
    GameAnalyticsManager::ReportTutorialComplete(currentStep + objective->AnalyticsStepIndex());
    TryActiveNextTutorialStep();
}

void TutorialManager::TryActiveNextTutorialStep() {
    if (TutorialView* view = TutorialBanner()) view->OnNewTutorialObjective();
    // With 24 objectives, finishing index 23 gives 24 >= 24 and ends the tutorial; finishing 22
    // moves on to 23.
    if (currentStep + 1 >= ObjectivesCount()) {
        tutorialActive_ = false;
        currentStep = COMPLETED_TUTORIAL;
        GameAnalyticsManager::ReportTutorialCompleteAll();
        HideViewAfter(kHideViewDelay).Forget();
    } else {
        ++currentStep;
        if (ShouldAutoCompleteTutorialStep()) {
            // That completion moves on and saves in its turn.
            CompleteCurrentStep();
            return;
        }
        // The step number is passed along so the delayed call can tell whether it is still wanted.
        ShowStepAfter(kNextStepDelay, currentStep).Forget();
    }
    SaveStep();
}

void TutorialManager::SaveStep() {
    // Progress belongs to a single step. Left as it was, the old value would be applied to the
    // next objective after a reload.
    currentStepProgress = 0.0f;
    GameDataSaver* saver = GameDataSaver::Instance();
    if (!saver) return;
    saver->SetTutorialStep(currentStep);
    saver->SetTutorialStepProgress(0.0f);
    saver->SaveData();
}

Engine::Task<> TutorialManager::ShowStepAfter(float delay, int step) {
    co_await Engine::Tasks::WaitScaledSeconds(delay);
    // If step 4 is completed during the delay, currentStep is already 5 and the late call for 4
    // does nothing.
    if (step == currentStep) ShowCurrentStep();
}

Engine::Task<> TutorialManager::HideViewAfter(float delay) {
    co_await Engine::Tasks::WaitScaledSeconds(delay);
    if (UIManager* ui = UIManager::Instance()) ui->HideTutorialObjective();
}

Engine::SceneObject* TutorialManager::ShowWorldTutorialArrow(const Engine::Vector3& position,
                                                             Engine::Transform* toFollow) {
    Engine::SceneObject* arrow =
        Engine::Templates::Instantiate(worldTutorialArrowTemplate, position, Engine::Quaternion::identity());
    if (!arrow) return nullptr;
    // An arrow without the component is still tracked and returned; it just stays at the given
    // position.
    if (auto* following = arrow->GetComponent<FollowingObject>())
        following->SetFollowed(toFollow);
    else
        Engine::Debug::LogWarning("TutorialManager: the world arrow template " + worldTutorialArrowTemplate +
                                  " carries no FollowingObject");
    worldArrows.emplace_back(arrow);
    return arrow;
}

Engine::SceneObject* TutorialManager::ShowUITutorialHand(Engine::Transform* parent, const Engine::Vector3& offset,
                                                         const Engine::Vector3& rotation) {
    Engine::SceneObject* hand = Engine::Templates::Instantiate(uiTutorialArrowTemplate, parent);
    if (!hand) return nullptr;
    // Only x and y of the offset are used, and only when the hand has a RectTransform.
    if (auto* rect = dynamic_cast<Engine::UI::RectTransform*>(&hand->transform()))
        rect->SetAnchoredPosition({offset.x, offset.y});
    hand->transform().SetLocalEulerAngles(rotation);
    uiHands.emplace_back(hand);
    return hand;
}

void TutorialManager::HideWorldArrow(Engine::SceneObject* arrow) { RemoveAndDestroy(worldArrows, arrow); }

void TutorialManager::HideUITutorialHand(Engine::SceneObject* hand) { RemoveAndDestroy(uiHands, hand); }

}  // namespace Tollmere
