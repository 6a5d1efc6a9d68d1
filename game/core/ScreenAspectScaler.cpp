/*
 * Sets the object's scale from the screen's height-to-width ratio, one frame after Start and then
 * in LateUpdate when enabled or in the editor. The last ratio applied is remembered, so repeated
 * calls do nothing until it changes.
 */
#include "game/core/ScreenAspectScaler.h"

#include "platform/core/Application.h"
#include "platform/core/FloatMath.h"
#include "platform/core/Waits.h"
#include "platform/render/Screen.h"

#include <cmath>

namespace VorlGames::VorlMisc {

void ScreenAspectScaler::Start() { StartRoutine(ScaleAfterOneFrame()); }

Engine::Routine ScreenAspectScaler::ScaleAfterOneFrame() {
    co_await Engine::Tasks::NextFrame();
    UpdateScale();
}

void ScreenAspectScaler::LateUpdate() {
    if (Engine::Application::isEditor() || updateScaleInUpdate) UpdateScale();
}

void ScreenAspectScaler::UpdateScale() {
    UpdateScale(static_cast<float>(Engine::Render::Screen::width()),
                static_cast<float>(Engine::Render::Screen::height()));
}

void ScreenAspectScaler::UpdateScale(float screenWidth, float screenHeight) {
    // A minimised window has no aspect ratio to follow.
    if (!(screenWidth > 0) || !(screenHeight > 0)) return;
    const float aspect = screenHeight / screenWidth;
    // An unchanged aspect leaves a scale that other code set alone.
    if (!(std::fabs(aspect - lastAspectRatio) > Engine::FloatMath::Epsilon)) return;
    // With the 1920 x 1080 reference (0.5625), a 2400 x 1080 screen (0.45) gives d = 0.1125; a
    // scale.x of 2 then raises a referenceScale.x of 1 to 1.225.
    const float d = referenceScreenSize.y / referenceScreenSize.x - aspect;
    transform().SetLocalScale(Engine::Vector3(referenceScale.x + scale.x * d, referenceScale.y + scale.y * d,
                                              referenceScale.z + scale.z * d));
    lastAspectRatio = aspect;
}

}  // namespace VorlGames::VorlMisc
