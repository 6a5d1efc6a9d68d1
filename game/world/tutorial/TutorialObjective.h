#pragma once

#include "platform/core/Event.h"
#include "platform/core/Ref.h"
#include "platform/core/SceneBehaviour.h"
#include "platform/core/Task.h"
#include "platform/core/Transform.h"
#include "platform/core/Vector3.h"
#include "platform/scene/BoundEvent.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace Engine {
class SceneObject;
namespace Render {
class Outline;
}
}  // namespace Engine

namespace Tollmere {

class OutlineSetting;

// A text of a string table: the table's name and the entry, by key or, for an entry referred to by
// number only, by its id. No table, or neither key nor id, names no text.
struct LocalizedTextReference {
    std::string table;
    std::string entry;
    std::int64_t entryId = 0;
};

// One step of the tutorial. A kind says what the player must do: it starts listening in SetActive,
// stops in SetInactive, and adds progress or completes when the awaited thing happens. While the
// objective is the current step it can point at things with a world arrow, a screen hand and an
// outline.
class TutorialObjective : public Engine::SceneBehaviour {
public:
    // Scene settings.
    LocalizedTextReference descriptionLocalizedString;
    int analyticsStepIndex = 0;
    bool showWorldArrow = false;
    Engine::Ref<Engine::Transform> showWorldArrowTarget;
    Engine::Vector3 showWorldArrowTargetOffset;
    bool showUIHand = false;
    // A screen rectangle (the hand becomes its child).
    Engine::Ref<Engine::Transform> showUIHandTarget;
    Engine::Vector3 showUIHandTargetOffset;
    Engine::Vector3 showUIHandTargetRotation;
    bool showOutline = false;
    Engine::Ref<Engine::Transform> showOutlineTarget;
    std::shared_ptr<OutlineSetting> showOutlineSetting;
    Engine::BoundEvent OnSetActiveEvent;
    Engine::BoundEvent OnCompleteEvent;

    // Progress was added without completing.
    Engine::Event<> OnProgress;
    // Raised once, when the objective completes.
    Engine::Event<> OnComplete;

    bool Completed() const { return completed_; }
    float Progress() const { return progress_; }
    virtual float RequiredProgress() const { return requiredProgress_; }
    int AnalyticsStepIndex() const { return analyticsStepIndex; }
    void SetProgress(float value) { progress_ = value; }
    void MarkAsCompleted() { completed_ = true; }

    virtual void SetActive() = 0;
    virtual void SetInactive() = 0;
    virtual void OnSetActive();
    virtual void Complete();
    virtual std::string GetDescription() const;

    // Runs `handler` once, when the objective completes, unless `owner` is gone by then.
    template <class Owner>
    void AddOnCompleteOnce(Owner* owner, std::function<void()> handler) {
        auto token = std::make_shared<Engine::EventToken>(0);
        // lifetime-checked: OnComplete is this objective's own, so the handler goes with it.
        *token = OnComplete.Add(owner, [this, token, handler = std::move(handler)] {
            OnComplete.Remove(*token);
            handler();
        });
    }

    void AddProgress(float value);
    void InvokeOnProgress() { OnProgress.Raise(); }
    // Complete after `delay` seconds of game time (unless the objective is gone by then).
    void CompleteDelayed(float delay) { CompleteAfter(delay).Forget(); }
    // The key of the description's entry; the kind's name when the objective names no text, the
    // entry id in decimal when the entry has no key.
    std::string GetObjectiveKey() const;

    void ShowTutorialArrow();
    void HideTutorialArrow();
    void ShowWorldTutorialArrow();
    void ShowUITutorialArrow();
    void HideWorldTutorialArrow();
    void HideUITutorialArrow();
    void ShowTutorialOutline();
    void HideTutorialOutline();

    Engine::SceneObject* WorldArrow() const { return worldArrow.get(); }
    Engine::SceneObject* UIHand() const { return uiHand.get(); }
    Engine::Render::Outline* Outline() const { return outline.get(); }

protected:
    // The kind's class name, the key of an objective without a text.
    virtual std::string_view KindName() const = 0;

    float requiredProgress_ = 0.0f;

private:
    Engine::Task<> CompleteAfter(float delay);

    bool completed_ = false;
    float progress_ = 0.0f;
    Engine::Ref<Engine::SceneObject> worldArrow;
    Engine::Ref<Engine::SceneObject> uiHand;
    Engine::Ref<Engine::Render::Outline> outline;
};

}  // namespace Tollmere
