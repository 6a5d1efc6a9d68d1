/*
 * Binds name strings to the review component classes in the engine's registry, passing with each a
 * callback that can describe fields.
 */
#include "studio/review/SceneTypes.h"

#include "platform/scene/ComponentRegistry.h"
#include "studio/review/ReviewManager.h"
#include "studio/review/Tester.h"

namespace VorlGames::VorlReview::Runtime {

void RegisterSceneTypes() {
    // The field string is separate from the member pointer, so renaming the member leaves it
    // unchanged.
    Engine::ComponentRegistry::Register<ReviewManager>(
        "ReviewManager", [](auto& f) { f.Field("initializeOnStart", &ReviewManager::initializeOnStart); });
    Engine::ComponentRegistry::Register<Providers::AndroidReviewProvider>("AndroidReviewProvider", [](auto&) {});
    Engine::ComponentRegistry::Register<Providers::EditorReviewProvider>("EditorReviewProvider", [](auto&) {});
    Engine::ComponentRegistry::Register<Providers::IosReviewProvider>("IosReviewProvider", [](auto&) {});
    // Registered as "ReviewTester", not under the class name Tester.
    Engine::ComponentRegistry::Register<Sample::Tester>("ReviewTester", [](auto&) {});
}

}  // namespace VorlGames::VorlReview::Runtime
