#pragma once

#include "platform/core/SceneBehaviour.h"
#include "platform/services/InAppReview.h"

#include <functional>
#include <memory>
#include <optional>

namespace VorlGames::VorlReview::Providers {

// A platform's way of showing the native rating sheet.
class ReviewProvider : public Engine::SceneBehaviour {
public:
    virtual void Initialize(std::function<void()> onComplete) = 0;
    virtual void StartReview() = 0;
};

// The store's in-app review: review info fetched ahead (or on demand), used for one launch.
class AndroidReviewProvider : public ReviewProvider {
public:
    void Initialize(std::function<void()> onComplete) override;
    void StartReview() override;

private:
    Engine::Routine InitializeRoutine(std::function<void()> onComplete);
    Engine::Routine ReviewRoutine();

    std::unique_ptr<Engine::Services::PlayReviewManager> _reviewManager;
    std::optional<Engine::Services::PlayReviewInfo> _playReviewInfo;
    Engine::RoutineHandle _coroutine;
};

// Write their lines only; their initialisation never completes.
class EditorReviewProvider : public ReviewProvider {
public:
    void Initialize(std::function<void()> onComplete) override;
    void StartReview() override;
};

class IosReviewProvider : public ReviewProvider {
public:
    void Initialize(std::function<void()> onComplete) override;
    void StartReview() override;
};

}  // namespace VorlGames::VorlReview::Providers
