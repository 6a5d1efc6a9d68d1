#pragma once

#include "game/core/GameInitializables.h"
#include "game/world/tutorial/TutorialObjective.h"
#include "platform/core/Ref.h"
#include "platform/core/Task.h"
#include "studio/common/IInitializable.h"
#include "studio/common/Singleton.h"

#include <climits>
#include <string>
#include <string_view>
#include <vector>

namespace Tollmere {

// Leads a new player through the tutorial one objective at a time: remembers in the save how far the
// player got and how much of the current objective is done, shows the current objective in the
// tutorial view, moves on when an objective completes, and places the hints objectives ask for.
class TutorialManager : public VorlGames::Common::Singleton<TutorialManager>,
                        public VorlGames::VorlMisc::Initialization::IInitializable {
public:
    static constexpr int NOT_STARTED_TUTORIAL = -1;
    static constexpr int COMPLETED_TUTORIAL = INT_MAX;

    // Scene settings: template names. The world arrow carries a FollowingObject.
    std::string worldTutorialArrowTemplate;
    std::string uiTutorialArrowTemplate;

    std::vector<Engine::Ref<TutorialObjective>> objectives;
    int currentStep = NOT_STARTED_TUTORIAL;
    float currentStepProgress = 0.0f;
    std::vector<Engine::Ref<Engine::SceneObject>> worldArrows;
    std::vector<Engine::Ref<Engine::SceneObject>> uiHands;

    int InitializeOrder() const override { return GameInitializables::TUTORIAL_MANAGER; }
    void Initialize() override;
    // Once per run, after the controls intro.
    void TryStartTutorial();

    bool TutorialActive() const { return tutorialActive_; }
    int TutorialStep() const { return currentStep; }
    bool IsCompleted() const { return currentStep == COMPLETED_TUTORIAL; }
    // Whether the step whose objective has this key lies behind; false for a key no objective has.
    bool IsFinishedStep(std::string_view key) const;
    void ShowTutorialIfActive();

    void ShowCurrentStep();
    void CompleteCurrentStep();
    void UpdateTutorialLabels();
    void OnObjectiveProgress();
    void RegisterObjectiveProgress();
    // Run by an objective once it completed.
    void OnObjectiveCompleted();
    void TryActiveNextTutorialStep();
    bool ShouldAutoCompleteTutorialStep() const;

    Engine::SceneObject* ShowWorldTutorialArrow(const Engine::Vector3& position, Engine::Transform* toFollow);
    Engine::SceneObject* ShowUITutorialHand(Engine::Transform* parent, const Engine::Vector3& offset,
                                            const Engine::Vector3& rotation);
    // Objects this manager does not list are left alone.
    void HideWorldArrow(Engine::SceneObject* arrow);
    void HideUITutorialHand(Engine::SceneObject* hand);

    // Developer hook: completes the current objective at once.
    void CompleteCurrentObjective_Test() { CompleteCurrentStep(); }

    TutorialObjective* CurrentObjective() const;
    int ObjectivesCount() const { return static_cast<int>(objectives.size()); }

private:
    bool StepInList() const { return currentStep >= 0 && currentStep < ObjectivesCount(); }
    void SaveStep();
    // Shows the step unless the tutorial has moved past it meanwhile.
    Engine::Task<> ShowStepAfter(float delay, int step);
    Engine::Task<> HideViewAfter(float delay);

    bool tutorialActive_ = false;
};

}  // namespace Tollmere
