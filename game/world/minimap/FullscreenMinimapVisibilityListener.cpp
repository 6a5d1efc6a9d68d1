/*
 * Passes the static full-screen map event on to one of two scene-bound events, depending on
 * whether the map opened or closed. The static event outlives this object, so the subscription
 * made in Start is taken back in OnDestroy.
 */
#include "game/world/minimap/FullscreenMinimapVisibilityListener.h"

#include "game/world/minimap/MinimapManager.h"

namespace Tollmere {

void FullscreenMinimapVisibilityListener::Start() {
    MinimapManager::FullScreenMinimapVisiblilityChanged.Add(this,
                                                            &FullscreenMinimapVisibilityListener::OnVisibilityChanged);
}

void FullscreenMinimapVisibilityListener::OnDestroy() {
    MinimapManager::FullScreenMinimapVisiblilityChanged.Remove(
        this, &FullscreenMinimapVisibilityListener::OnVisibilityChanged);
}

void FullscreenMinimapVisibilityListener::OnVisibilityChanged(bool visible) {
    (visible ? onVisible : onNotVisible).Invoke();
}

}  // namespace Tollmere
