#pragma once

#include "platform/core/Event.h"
#include "platform/core/Vector2.h"
#include "platform/input/PointerEvents.h"
#include "studio/common/Singleton.h"

namespace Tollmere {

// The look-around drag area: finger movement turns the player and tilts the camera; a quick tap
// without any drag raises OnPointerClickEvent, which uses the focused object.
class RotationAreaUI final : public VorlGames::Common::StaticInstance<RotationAreaUI>,
                             public Engine::Input::IPointerDownHandler,
                             public Engine::Input::IDragHandler,
                             public Engine::Input::IPointerUpHandler,
                             public Engine::Input::IPointerClickHandler {
public:
    static inline Engine::Event<> OnPointerClickEvent;

    Engine::Vector2 lastPosition;
    Engine::Vector2 curentOffset;
    bool tryClick = false;
    float downTime = 0.0f;
    float upTime = 0.0f;
    float clickThreshold = 0.2f;

    void OnPointerDown(Engine::Input::PointerEventData& data) override;
    void OnDrag(Engine::Input::PointerEventData& data) override;
    void OnPointerUp(Engine::Input::PointerEventData& data) override;
    void OnPointerClick(Engine::Input::PointerEventData& data) override;
    // The drag distance not yet read; reading empties it.
    Engine::Vector2 GetCurrentOffset();
};

}  // namespace Tollmere
