#pragma once

#include "platform/core/Ref.h"
#include "studio/common/Singleton.h"
#include "studio/review/ReviewProviders.h"

namespace VorlGames::VorlReview::Runtime {

// Shows the platform's native rating sheet through its provider (the store provider on this object
// when none is set).
class ReviewManager : public Common::PersistentSingleton<ReviewManager> {
public:
    bool initializeOnStart = false;
    Engine::Ref<Providers::ReviewProvider> reviewProvider;

    // Fetches review info ahead; nothing once an initialisation has completed.
    void Init();
    // Works with or without Init.
    void ShowReview();
    Providers::ReviewProvider* GetReviewProvider() const;
    bool IsInitialized() const { return init; }

protected:
    void Start() override;

private:
    Providers::ReviewProvider* ResolveProvider();
    void OnInitialized() { init = true; }

    bool init = false;
};

}  // namespace VorlGames::VorlReview::Runtime
