#pragma once

#include "platform/core/Behaviour.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Engine::Render {

// The named states an animator can be in (one layer), and the one it enters first.
class AnimatorController {
public:
    AnimatorController(std::string name, std::vector<std::string> states, std::string defaultState = "");
    static std::shared_ptr<AnimatorController> Create(std::string name, std::vector<std::string> states,
                                                      std::string defaultState = "");

    const std::string& name() const { return name_; }
    const std::vector<std::string>& states() const { return states_; }
    // The first state when none is named.
    const std::string& defaultState() const { return defaultState_; }
    // Index of the state with this name hash, or -1.
    int FindState(int hash) const;

private:
    std::string name_;
    std::vector<std::string> states_;
    std::vector<int> hashes_;
    std::string defaultState_;
};

// Plays states of its controller, switching at once (a cross-fade of any length switches at once too;
// there are no blends without pixels). It enters the controller's default state when first enabled.
class Animator : public Behaviour {
public:
    float speed = 1.0f;

    // The id of a state name, as state ids are everywhere in the engine: CRC-32 of the UTF-8 name.
    static int StringToHash(std::string_view name);

    const std::shared_ptr<AnimatorController>& runtimeAnimatorController() const { return controller_; }
    void SetController(std::shared_ptr<AnimatorController> controller);

    // An unknown state, or no controller, logs a warning and keeps the current state.
    void Play(std::string_view stateName, int layer = -1, float normalizedTime = 0.0f);
    void Play(int stateHash, int layer = -1, float normalizedTime = 0.0f);
    void CrossFade(std::string_view stateName, float normalizedTransitionDuration, int layer = -1);
    void CrossFade(int stateHash, float normalizedTransitionDuration, int layer = -1);
    void CrossFadeInFixedTime(int stateHash, float transitionSeconds, int layer = -1);

    // 0 and "" before any state.
    int currentStateHash() const { return currentHash_; }
    const std::string& currentStateName() const { return currentName_; }
    bool IsInState(std::string_view stateName) const {
        return currentHash_ != 0 && StringToHash(stateName) == currentHash_;
    }
    // Scaled seconds in the current state, times speed.
    float stateTime() const { return stateTime_; }
    // Every state entered, in order (for tests and tools).
    const std::vector<std::string>& history() const { return history_; }

protected:
    void OnEnable() override;
    void Update() override;

private:
    bool Enter(int hash, const char* caller);

    std::shared_ptr<AnimatorController> controller_;
    int currentHash_ = 0;
    std::string currentName_;
    float stateTime_ = 0.0f;
    std::vector<std::string> history_;
};

}  // namespace Engine::Render
