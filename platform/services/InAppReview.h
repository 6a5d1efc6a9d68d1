#pragma once

#include <memory>
#include <optional>

// Stand-in for the store's in-app review plugin: asynchronous review-flow requests and launches
// whose completion tests control.
namespace Engine::Services {

struct PlayReviewInfo {
    int id = 0;
};

// An asynchronous plugin operation; `result` holds a review info once a request succeeded.
class ReviewOperation {
public:
    bool IsDone() const { return done; }
    const std::optional<PlayReviewInfo>& Result() const { return result; }

    bool done = false;
    std::optional<PlayReviewInfo> result;
};

struct ReviewServiceCounts {
    int managersCreated = 0;
    int requests = 0;
    int launches = 0;
    int lastLaunchedInfo = 0;  // the id the last launch was given; 0 for none
};

class PlayReviewManager {
public:
    PlayReviewManager();
    std::shared_ptr<ReviewOperation> RequestReviewFlow();
    // Throws when the service is set to; gives none when set to.
    std::shared_ptr<ReviewOperation> LaunchReviewFlow(const std::optional<PlayReviewInfo>& info);
};

// Test side of the service.
class ReviewServiceSimulation {
public:
    static ReviewServiceCounts& Counts();
    // Operations complete at once unless held; held ones wait for CompletePending.
    static void HoldCompletion(bool hold);
    static void CompletePending();
    static void FailRequests(bool fail);
    static void ThrowOnLaunch(bool doThrow);
    static void Reset();
};

}  // namespace Engine::Services
