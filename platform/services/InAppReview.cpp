/*
 * Simulates review requests and launches on one process-wide state shared by all managers, so a
 * changed setting also affects managers that already exist. Each call returns a shared operation
 * that is either done on return or queued until CompletePending marks it done. Callers poll it, as
 * nothing here calls back.
 */
#include "platform/services/InAppReview.h"

#include <stdexcept>
#include <vector>

namespace Engine::Services {

namespace {
struct ReviewState {
    ReviewServiceCounts counts;
    bool hold = false;
    bool failRequests = false;
    bool throwOnLaunch = false;
    int nextInfo = 1;
    std::vector<std::shared_ptr<ReviewOperation>> pending;
};
ReviewState& State() {
    static ReviewState state;
    return state;
}
// The caller keeps its own pointer to the same operation, so it sees a queued one turn done later.
void Finish(std::shared_ptr<ReviewOperation> operation) {
    if (State().hold)
        State().pending.push_back(std::move(operation));
    else
        operation->done = true;
}
}  // namespace

PlayReviewManager::PlayReviewManager() { ++State().counts.managersCreated; }

std::shared_ptr<ReviewOperation> PlayReviewManager::RequestReviewFlow() {
    ++State().counts.requests;
    auto operation = std::make_shared<ReviewOperation>();
    // A failed request still completes; only its empty result tells it apart, and no id is used
    // up.
    if (!State().failRequests) operation->result = PlayReviewInfo{State().nextInfo++};
    Finish(operation);
    return operation;
}

std::shared_ptr<ReviewOperation> PlayReviewManager::LaunchReviewFlow(const std::optional<PlayReviewInfo>& info) {
    // Both checks come before the counters, so a launch that throws leaves them unchanged.
    if (State().throwOnLaunch) throw std::runtime_error("review flow could not be launched");
    if (!info) throw std::invalid_argument("review flow launched without review info");
    ++State().counts.launches;
    State().counts.lastLaunchedInfo = info->id;
    auto operation = std::make_shared<ReviewOperation>();
    Finish(operation);
    return operation;
}

ReviewServiceCounts& ReviewServiceSimulation::Counts() { return State().counts; }
// Switching the hold off does not complete operations already queued.
void ReviewServiceSimulation::HoldCompletion(bool hold) { State().hold = hold; }
void ReviewServiceSimulation::CompletePending() {
    auto pending = std::move(State().pending);
    State().pending.clear();
    for (auto& operation : pending) operation->done = true;
}
void ReviewServiceSimulation::FailRequests(bool fail) { State().failRequests = fail; }
void ReviewServiceSimulation::ThrowOnLaunch(bool doThrow) { State().throwOnLaunch = doThrow; }
// Held operations are dropped without being marked done, and ids start at 1 again.
void ReviewServiceSimulation::Reset() { State() = {}; }

}  // namespace Engine::Services
