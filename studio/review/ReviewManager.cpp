/*
 * Passes initialisation and review requests on to a provider, which is looked up at first use and
 * then remembered. Without a provider both requests do nothing, and the next one looks again.
 */
#include "studio/review/ReviewManager.h"

#include "platform/core/SceneObject.h"

namespace VorlGames::VorlReview::Runtime {

void ReviewManager::Start() {
    if (initializeOnStart) Init();
}

Providers::ReviewProvider* ReviewManager::GetReviewProvider() const {
    return sceneObject().GetComponent<Providers::AndroidReviewProvider>();
}

Providers::ReviewProvider* ReviewManager::ResolveProvider() {
    if (!reviewProvider) reviewProvider = GetReviewProvider();
    return reviewProvider.get();
}

void ReviewManager::Init() {
    if (init) return;
    if (auto* provider = ResolveProvider()) {
        // The fetch can outlast this manager, so the callback checks the reference before using
        // it.
        Engine::Ref<ReviewManager> self(this);
        provider->Initialize([self] {
            if (self) self->OnInitialized();
        });
    }
}

void ReviewManager::ShowReview() {
    if (auto* provider = ResolveProvider()) provider->StartReview();
}

}  // namespace VorlGames::VorlReview::Runtime
