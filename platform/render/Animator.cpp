/*
 * Tracks which named state an animator is in and for how long. Names become integer ids, which the
 * controller looks up among hashes computed once at its construction. Play and cross-fade calls,
 * like the entry into the default state, all end in Enter, which restarts the state clock and
 * extends the history.
 */
#include "platform/render/Animator.h"

#include "platform/core/Debug.h"
#include "platform/core/Time.h"

#include <zlib.h>

#include <cstdint>

namespace Engine::Render {

AnimatorController::AnimatorController(std::string name, std::vector<std::string> states, std::string defaultState)
    : name_(std::move(name)), states_(std::move(states)), defaultState_(std::move(defaultState)) {
    // Keeps hashes_ parallel to states_, so an index found in one is valid in the other. It reads
    // the member because the parameter has been moved from.
    for (const auto& s : states_) hashes_.push_back(Animator::StringToHash(s));
    if (defaultState_.empty() && !states_.empty()) defaultState_ = states_.front();
}

std::shared_ptr<AnimatorController> AnimatorController::Create(std::string name, std::vector<std::string> states,
                                                               std::string defaultState) {
    return std::make_shared<AnimatorController>(std::move(name), std::move(states), std::move(defaultState));
}

// Searches linearly, so if two states share a hash the earlier one wins.
int AnimatorController::FindState(int hash) const {
    for (std::size_t i = 0; i < hashes_.size(); ++i)
        if (hashes_[i] == hash) return static_cast<int>(i);
    return -1;
}

int Animator::StringToHash(std::string_view name) {
    const auto* bytes = reinterpret_cast<const Bytef*>(name.data());
    // Ids can be negative: "123456789" has CRC 0xCBF43926, which becomes -873187034. Don't test
    // the sign of an id to see whether it is set.
    return static_cast<int>(static_cast<std::uint32_t>(crc32(0, bytes, static_cast<uInt>(name.size()))));
}

void Animator::SetController(std::shared_ptr<AnimatorController> controller) {
    controller_ = std::move(controller);
    // Forgetting the old state lets OnEnable enter the new controller's default later, if the
    // animator is not active now. The history is kept.
    currentHash_ = 0;
    currentName_.clear();
    if (controller_ && isActiveAndEnabled() && !controller_->defaultState().empty())
        Enter(StringToHash(controller_->defaultState()), "Animator");
}

void Animator::OnEnable() {
    // A state that is already current survives disabling and enabling again, without a restart.
    if (currentHash_ == 0 && controller_ && !controller_->defaultState().empty())
        Enter(StringToHash(controller_->defaultState()), "Animator");
}

void Animator::Update() { stateTime_ += Time::deltaTime() * speed; }

// Both checks return before any member changes, so a failed call leaves the state, clock and
// history alone. Entering the current state again restarts its clock and adds another history
// entry. The caller text only labels the warnings.
bool Animator::Enter(int hash, const char* caller) {
    if (!controller_) {
        Debug::LogWarning(std::string(caller) + ": animator on " + name() + " has no controller", this);
        return false;
    }
    int index = controller_->FindState(hash);
    if (index < 0) {
        Debug::LogWarning(
            std::string(caller) + ": state " + std::to_string(hash) + " not found in " + controller_->name(), this);
        return false;
    }
    currentHash_ = hash;
    currentName_ = controller_->states()[static_cast<std::size_t>(index)];
    stateTime_ = 0.0f;
    history_.push_back(currentName_);
    return true;
}

void Animator::Play(std::string_view stateName, int layer, float normalizedTime) {
    Play(StringToHash(stateName), layer, normalizedTime);
}
void Animator::Play(int stateHash, int, float) { Enter(stateHash, "Animator.Play"); }
void Animator::CrossFade(std::string_view stateName, float duration, int layer) {
    CrossFade(StringToHash(stateName), duration, layer);
}
void Animator::CrossFade(int stateHash, float, int) { Enter(stateHash, "Animator.CrossFade"); }
void Animator::CrossFadeInFixedTime(int stateHash, float, int) { Enter(stateHash, "Animator.CrossFadeInFixedTime"); }

}  // namespace Engine::Render
