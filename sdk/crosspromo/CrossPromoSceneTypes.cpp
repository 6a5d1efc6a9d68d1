/*
 * Binds each cross-promotion component's C++ class to the dotted name, field names and operation
 * names under which scene data refers to it. One call makes all the registrations: a descriptor
 * callback lists a component's fields as member pointers and, for the two interactive-icon
 * displays, the methods that can be invoked by name. The strings are a contract with saved data,
 * while the member pointers are checked by the compiler, so a C++ rename leaves the strings as
 * they are. The call holds no state of its own and has to come before the first scene or layout
 * document that uses these names.
 */
#include "sdk/crosspromo/CrossPromoSceneTypes.h"

#include "platform/scene/ComponentRegistry.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/DocumentComponent.h"
#include "platform/ui/Image.h"
#include "platform/ui/RawImage.h"
#include "sdk/crosspromo/EmbeddedSquareAdPlayer.h"
#include "sdk/crosspromo/EmbeddedSquareTestScene.h"
#include "sdk/crosspromo/EngineNativeAdVideoPlayer.h"
#include "sdk/crosspromo/FullScreenHideMoreGamesMock.h"
#include "sdk/crosspromo/IconContainer.h"
#include "sdk/crosspromo/InteractiveIconsUiOverlay.h"
#include "sdk/crosspromo/InteractiveIconsUiSingleDisplay.h"
#include "sdk/crosspromo/SafeArea.h"

namespace Vantorin::CrossPromo {

void RegisterCrossPromoSceneTypes() {
    using ::Engine::ComponentRegistry;
    using namespace InteractiveIconsUI;
    // The registered name spells out the InteractiveIconsUI part in full; the using-directive
    // above shortens only the C++ side and has no effect on the string.
    ComponentRegistry::Register<InteractiveIconsUiOverlay>(
        "Vantorin.CrossPromo.InteractiveIconsUI.InteractiveIconsUiOverlay", [](auto& f) {
            // Every call in the chain pairs a string with a member pointer. A new field needs its
            // own entry here, since nothing derives the list from the class.
            f.Field("iconCount", &InteractiveIconsUiOverlay::iconCount)
                .Field("showIconsOnStart", &InteractiveIconsUiOverlay::showIconsOnStart)
                .Field("overrideIconSizeInLayout", &InteractiveIconsUiOverlay::overrideIconSizeInLayout)
                .Field("iconSizeInMm", &InteractiveIconsUiOverlay::iconSizeInMm)
                .Field("iconLayoutDocument", &InteractiveIconsUiOverlay::iconLayoutDocument)
                .Operation("ShowAll", &InteractiveIconsUiOverlay::ShowAll)
                .Operation("HideAll", &InteractiveIconsUiOverlay::HideAll)
                .Operation("UnloadAll", &InteractiveIconsUiOverlay::UnloadAll);
        });
    ComponentRegistry::Register<InteractiveIconsUiSingleDisplay>(
        "Vantorin.CrossPromo.InteractiveIconsUI.InteractiveIconsUiSingleDisplay", [](auto& f) {
            f.Field("loadAdAtStart", &InteractiveIconsUiSingleDisplay::loadAdAtStart)
                .Field("priority", &InteractiveIconsUiSingleDisplay::priority)
                .Field("image", &InteractiveIconsUiSingleDisplay::image)
                .Field("canvasGroup", &InteractiveIconsUiSingleDisplay::canvasGroup)
                .Operation("Show", &InteractiveIconsUiSingleDisplay::Show)
                .Operation("Hide", &InteractiveIconsUiSingleDisplay::Hide)
                .Operation("NextAd", &InteractiveIconsUiSingleDisplay::NextAd)
                .Operation("Unload", &InteractiveIconsUiSingleDisplay::Unload);
        });
    // A single field, so the callback has no chain and no operations.
    ComponentRegistry::Register<IconContainer>("Vantorin.CrossPromo.InteractiveIconsUI.IconContainer",
                                               [](auto& f) { f.Field("canvasGroup", &IconContainer::canvasGroup); });
    ComponentRegistry::Register<EmbeddedSquareAdPlayer>("Vantorin.CrossPromo.EmbeddedSquareAdPlayer", [](auto& f) {
        f.Field("renderTextureResolution", &EmbeddedSquareAdPlayer::renderTextureResolution)
            .Field("image", &EmbeddedSquareAdPlayer::image)
            .Field("placement", &EmbeddedSquareAdPlayer::placement);
    });
    ComponentRegistry::Register<EmbeddedSquareTestScene>("Vantorin.CrossPromo.EmbeddedSquareTestScene", [](auto& f) {
        f.Field("playerTemplate", &EmbeddedSquareTestScene::playerTemplate);
    });
    ComponentRegistry::Register<EngineNativeAdVideoPlayer>(
        "Vantorin.CrossPromo.EngineNativeAdVideoPlayer", [](auto& f) {
            f.Field("placement", &EngineNativeAdVideoPlayer::placement)
                .Field("renderTextureResolution", &EngineNativeAdVideoPlayer::renderTextureResolution)
                .Field("rawImage", &EngineNativeAdVideoPlayer::rawImage);
        });
    // Registered without a callback: the component can be placed by name but exposes no fields or
    // operations.
    ComponentRegistry::Register<FullScreenHideMoreGamesMock>("Vantorin.CrossPromo.FullScreenHideMoreGamesMock");
    RegisterSafeAreaElement();
}

}  // namespace Vantorin::CrossPromo
