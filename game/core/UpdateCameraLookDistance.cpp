/*
 * Copies the graphics manager's look distance into a camera's far clip plane. Enabling starts a
 * routine that checks for the manager frame by frame and then copies once. From Start on, each
 * quality change copies again, and this lasts until the component is destroyed.
 */
#include "game/core/UpdateCameraLookDistance.h"

#include "game/core/GraphicManager.h"
#include "platform/core/Waits.h"

namespace Tollmere {

void UpdateCameraLookDistance::OnEnable() { StartRoutine(UpdateWhenGraphicsExist()); }

Engine::Routine UpdateCameraLookDistance::UpdateWhenGraphicsExist() {
    while (!GraphicManager::Instance()) co_await Engine::Tasks::NextFrame();
    UpdateValue();
}

void UpdateCameraLookDistance::Start() {
    GraphicManager::QualityChanged.Add(this, &UpdateCameraLookDistance::UpdateValue);
    subscribed_ = true;
}

void UpdateCameraLookDistance::OnDestroy() {
    // A component destroyed before its Start has no handler to remove.
    if (subscribed_) GraphicManager::QualityChanged.Remove(this, &UpdateCameraLookDistance::UpdateValue);
    subscribed_ = false;
}

void UpdateCameraLookDistance::UpdateValue() {
    const GraphicManager* graphics = GraphicManager::Instance();
    Engine::Render::Camera* target = camera.get();
    if (!graphics || !target) return;
    target->farClipPlane = graphics->GetCameraLookDistance();
}

}  // namespace Tollmere
