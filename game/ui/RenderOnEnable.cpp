#include "game/ui/RenderOnEnable.h"

#include "game/core/GameManager.h"
#include "platform/core/CancellationToken.h"

namespace Tollmere {

void OnEnableAfterGameManagerInitialization::OnEnable() { CustomOnEnable().Forget(); }

Engine::Task<> OnEnableAfterGameManagerInitialization::CustomOnEnable() {
    co_await GameManager::WaitForInitializationDone();
}

Engine::Task<> RenderOnEnable::CustomOnEnable() {
    try {
        co_await OnEnableAfterGameManagerInitialization::CustomOnEnable();
    } catch (const Engine::OperationCanceledException&) {
        co_return;
    } catch (...) {
        // A failed start-up was logged by the game manager; there is no game state to draw.
        co_return;
    }
    if (!done) {
        iRender = Engine::Ref<Engine::Component>(dynamic_cast<Engine::Component*>(GetComponent<IRender>()));
        done = true;
    }
    if (auto* render = dynamic_cast<IRender*>(iRender.get())) {
        ++renders_;
        render->Render();
    }
}

}  // namespace Tollmere
