#pragma once

#include "game/ui/framework/UIButton.h"
#include "game/ui/framework/UIPopup.h"
#include "game/ui/framework/UIView.h"

namespace VorlGames::VorlUI::Runtime::Scripts {

// The scene fields every panel shares, then a view's or a popup's own; for registering a panel
// type and its subclasses alike.
template <class P, class F>
void PanelFields(F& f) {
    f.Field("_identifier", &P::_identifier)
        .Field("_useCustomStartPosition", &P::_useCustomStartPosition)
        .Field("_customStartPosition", &P::_customStartPosition)
        .Field("_useBackInputFeature", &P::_useBackInputFeature)
        .Field("_clearBackInputStackOnShow", &P::_clearBackInputStackOnShow)
        .Field("_backButton", &P::_backButton);
}

template <class V, class F>
void ViewFields(F& f) {
    PanelFields<V>(f);
    f.Field("_startBehaviour", &V::_startBehaviour);
}

template <class P, class F>
void PopupFields(F& f) {
    PanelFields<P>(f);
    f.Field("_hideBehaviour", &P::_hideBehaviour)
        .Field("_destroyDelay", &P::_destroyDelay)
        .Field("_moveToTopOnShow", &P::_moveToTopOnShow);
}

}  // namespace VorlGames::VorlUI::Runtime::Scripts
